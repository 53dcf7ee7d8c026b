// No display at all: nothing is shown, no key is typed, and no frame waits,
// so a headless run goes as fast as the machine can compute it.
#include "vid_backend.h"

namespace {

bool Open(const VideoConfig&, std::string*) { return true; }
void Close() {}
void Present(const uint8_t*, const DacEntry*, const PortView&) {}
void PollEvents(VideoEvents*) {}
bool NeedsRedraw() { return false; }
void WaitUntil(SteadyClock::time_point) {}
void SetTitle(const std::string&) {}

// No keys of its own, so no names to judge the settings file's by: the
// program asks the window (vid_window.h), whatever shows the run.
constexpr VideoBackend kHeadless{Open,        Close,     Present, PollEvents, NeedsRedraw,
                                 WaitUntil,   SetTitle,  SteadyClock::duration::zero(), nullptr, true,
                                 nullptr};

}  // namespace

const VideoBackend& VID_Headless() { return kHeadless; }
