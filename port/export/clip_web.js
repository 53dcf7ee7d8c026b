// The page's side of a clip: each frame of it and its end, for the page's
// encoder, through the two imports i_export_web.cpp describes. The page
// sets Module.Clip.onFrame and Module.Clip.onEnd before it calls main; left
// unset, a clip only counts its frames. Each run of the program has its
// own, as Module.Clip.

var ClipWebLibrary = {
	$ClipWeb: {
		frames: 0,  // frames handed over so far
		ended: null,  // {frames, finished} once the clip has ended
		// function(frame, frames, picture, width, height, fps): picture is the
		// RGBA bytes, a view of the program's memory that holds until the
		// answer, or null for a GIF. The answer: true (or nothing) to go on, a
		// string, the reason, to stop; or a promise of either, which the
		// program waits for.
		onFrame: null,
		// function(frames, finished): finished, the answer as above once the
		// file is whole; otherwise the clip was dropped, and the answer is not
		// waited for.
		onEnd: null,

		// Hands an answer to the program: 1 to go on, 0 with the reason
		// written at reason. All of it within Asyncify's sleep, which calls
		// the import again when the program resumes: nothing runs twice.
		answer: function(ask, reason, reasonSize) {
			return Asyncify.handleSleep(function(wakeUp) {
				var settle = function(value) {
					if (value === undefined || value === null || value === true) return wakeUp(1);
					stringToUTF8(String(value && value.message ? value.message : value), reason, reasonSize);
					wakeUp(0);
				};
				var answer;
				try {
					answer = ask();
				} catch (error) {
					answer = error;
				}
				if (answer && typeof answer.then === 'function') answer.then(settle, settle);
				else settle(answer);  // at once: the program goes on without a sleep
			});
		},
	},
	$ClipWeb__postset: "Module['Clip'] = ClipWeb;",

	clip_web_frame__deps: ['$ClipWeb'],
	clip_web_frame: function(frame, frames, rgba, width, height, fps, reason, reasonSize) {
		var c = ClipWeb;
		return c.answer(function() {
			c.frames = frame;
			if (!c.onFrame) return true;
			var picture = rgba ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null;
			return c.onFrame(frame, frames, picture, width, height, fps);
		}, reason, reasonSize);
	},

	clip_web_end__deps: ['$ClipWeb'],
	clip_web_end: function(frames, finished, reason, reasonSize) {
		var c = ClipWeb;
		return c.answer(function() {
			c.ended = {frames: frames, finished: !!finished};
			var answer = c.onEnd ? c.onEnd(frames, !!finished) : true;
			return finished ? answer : true;
		}, reason, reasonSize);
	},
};

mergeInto(LibraryManager.library, ClipWebLibrary);
