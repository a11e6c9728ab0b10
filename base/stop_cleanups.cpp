// The registered cleanups: a list of the live StopCleanups behind one lock, which the thread
// that ends the process takes for good when it runs them.
#include "base/stop_cleanups.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace zarvel {
namespace {

struct Registry {
  std::mutex lock;
  std::vector<const std::function<bool()>*> cleanups;
};

// One list for the process, made on first use and never destroyed, so that a cleanup run
// during the static destructors of a normal exit still finds it.
Registry& registry() {
  static Registry* const the_registry = new Registry;
  return *the_registry;
}

}  // namespace

StopCleanup::StopCleanup(std::function<bool()> work) : work_(std::move(work)) {
  Registry& list = registry();
  const std::lock_guard hold(list.lock);
  list.cleanups.push_back(&work_);
}

std::function<bool()> file_removal(std::string path) {
  return [path = std::move(path)] { return std::remove(path.c_str()) == 0; };
}

StopCleanup::~StopCleanup() {
  Registry& list = registry();
  const std::lock_guard hold(list.lock);
  std::erase(list.cleanups, &work_);
}

bool run_stop_cleanups() {
  Registry& list = registry();
  list.lock.lock();  // kept: the process ends before anything may register or leave again
  bool took_away = false;
  for (const std::function<bool()>* work : list.cleanups) {
    if ((*work)()) took_away = true;
  }
  return took_away;
}

}  // namespace zarvel
