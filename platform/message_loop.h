// The program's message loop as the platform sees it: handed over once the main window is
// shown, and driven by the platform to its end. A desktop blocks in run(); a browser page, which
// must return to the browser after every piece of work, runs one turn a display refresh.
#pragma once

namespace zarvel {

// Who calls: ProgramPlatform::run_message_loop, and nothing else.
class MessageLoop {
 public:
  virtual ~MessageLoop() = default;
  // Turn after turn until the quit message, sleeping between turns while nothing is due.
  virtual void run() = 0;
  // One turn, never sleeping: the events waiting, then the idle step once.
  virtual void turn() = 0;
  // Whether the quit message has been taken: no turn follows then, only finish().
  virtual bool ended() const = 0;
  // The shut-down after the last turn (the run's files, the main window); the exit code.
  virtual int finish() = 0;
};

}  // namespace zarvel
