// Web Audio's start on a finger's lift.
#pragma once

namespace zarvel {

// From now on a finger lifted anywhere on the page resumes SDL's Web Audio context while it is
// suspended. The browser lets a context start only in a gesture it counts as one: a key or a
// button going down, or a finger lifted. SDL resumes the context when a key, a button or a
// finger goes down, which for a finger is too soon (a touchstart is no such gesture).
void start_sound_on_finger_lift();

}  // namespace zarvel
