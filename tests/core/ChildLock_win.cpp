#include "tests/core/CoreTestSupport.h"
#include "tests/support/HeldFile.h"

namespace vel::test {

// Share modes belong to handles, not processes: a handle of this process opened with
// share mode 0 shuts out the program's opens just as another process's would.
struct ChildLock::Holder {
    explicit Holder(const std::string& path) : held(path) {}
    HeldFile held;
};

ChildLock::ChildLock(const std::string& path) : holder_(std::make_unique<Holder>(path)) {}

ChildLock::~ChildLock() = default;

}  // namespace vel::test
