// --shot's pictures: the game's own picture at the frames asked for, as a
// run's sink. A shot that cannot be written, or whose frame never comes, is
// told when the run ends; the game goes on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i_frame_sink.h"

struct ShotRequest {
	int64_t frame;  // from 1
	std::string path;
	bool operator==(const ShotRequest&) const = default;
};

FrameSink I_ShotSink(const std::vector<ShotRequest>& shots);

// What went wrong with the last run's shots: each one that could not be
// written or whose frame never came, one message each.
std::vector<std::string> I_ShotProblems();
