// Web Audio's context: the page's own, and its start on a finger's lift.
#pragma once

namespace zarvel {

// From now on a finger lifted anywhere on the page resumes SDL's Web Audio context while it is
// suspended. The browser lets a context start only in a gesture it counts as one: a key or a
// button going down, or a finger lifted. SDL resumes the context when a key, a button or a
// finger goes down, which for a finger is too soon (a touchstart is no such gesture).
void start_sound_on_finger_lift();

// SDL's sound output plays into the AudioContext the page made at its start
// (window.zarvelAudioContext), when there is one, instead of making its own when it opens: the
// browser takes a few milliseconds to make one, which the page spends while it waits for the
// program's files, not before the first frame. The context is resumed by a key or a button
// going down, as SDL resumes its own. Call before the sound output opens.
void use_the_pages_audio_context();

}  // namespace zarvel
