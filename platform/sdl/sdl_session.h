// SDL for a program platform's lifetime: started before any of its devices, ended after them.
#pragma once

namespace zarvel {

// What a target keeps running for as long as its platform lives: SDL itself (SdlLibrary on the
// desktop, the page's own start in the browser) and whatever must come before it and go after
// it. Its destructor ends them.
class SdlSession {
 public:
  virtual ~SdlSession() = default;
};

}  // namespace zarvel
