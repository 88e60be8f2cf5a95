// No system here tells of a wake: the next tick finds the sleep by the clocks.
#include "ui/ResumeWatch.h"

namespace vel {

namespace {

class NoResumeWatch final : public ResumeWatch {
public:
    void Listen() override {}
};

}  // namespace

std::unique_ptr<ResumeWatch> MakeResumeWatch(std::function<void()>) {
    return std::make_unique<NoResumeWatch>();
}

}  // namespace vel
