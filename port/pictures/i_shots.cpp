/*
 * Saves the pictures of chosen frames during a run and afterwards lists what went wrong. The three
 * lists start afresh at each I_ShotSink call; shotDone runs parallel to shots, and a failed write
 * is kept for the list instead of stopping the run.
 */
#include "i_shots.h"

#include "i_png.h"

namespace {

std::vector<ShotRequest> shots;
std::vector<bool> shotDone;
std::vector<std::string> shotFailures;

// A run begun again shows the same pictures: the shots taken stay taken.
bool Frame(const ShownFrame& frame, std::string*) {
	for (size_t i = 0; i < shots.size(); i++) {
		if (shotDone[i] || shots[i].frame != frame.frame) continue;
		// Set before the write, so a failed shot is neither retried nor listed as never reached.
		shotDone[i] = true;
		std::string error;
		if (!I_WritePng(shots[i].path, frame.pixels, frame.palette, PictureSize::k320x200, &error))
			shotFailures.push_back(error);
	}
	return true;
}

}  // namespace

FrameSink I_ShotSink(const std::vector<ShotRequest>& asked) {
	shots = asked;
	shotDone.assign(shots.size(), false);
	shotFailures.clear();
	return {.frame = Frame};
}

std::vector<std::string> I_ShotProblems() {
	std::vector<std::string> problems = shotFailures;
	for (size_t i = 0; i < shots.size(); i++)
		if (!shotDone[i])
			problems.push_back("shot " + shots[i].path + ": its frame " + std::to_string(shots[i].frame) +
			                   " was never reached");
	return problems;
}
