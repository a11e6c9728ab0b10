// Which font file draws a face: each target's own (on the Linux desktop the one fontconfig
// matches for the name, in the browser the one file the page carries: the same file, so the
// same ink). The text renderer owns one.
#pragma once

#include <string>
#include <string_view>

namespace zarvel {

class FontFinder {
 public:
  virtual ~FontFinder() = default;

  // Starts what the first look-up needs (fontconfig's configuration takes milliseconds to
  // load), on a thread of its own, so that the first frame, which asks for the caption's face,
  // does not wait for it. Called once, when the text renderer is made; a look-up without it
  // still works.
  virtual void prepare() {}

  // The font file for a family name, or empty when there is none.
  virtual std::string file_for(std::string_view face) = 0;
};

}  // namespace zarvel
