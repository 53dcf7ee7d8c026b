// Making a clip of a game: a fresh instance of the program plays its
// recording unpaced and exports the range (port/export/i_export_web.cpp),
// as `braxomel --headless --no-config --script GAME --export clip.EXT
// --last 30 [--to FRAME]` does natively. A GIF is the program's own file; a
// video's pictures go to the browser's encoder (clip_video.js). The range is
// the program's to work out: the page only names its end.

var BraxomelClip = (function() {
	'use strict';

	var kFolder = '/.clip', kScript = kFolder + '/game.txt';
	var kLast = 30;  // seconds: the clip's length unless the game is shorter
	var kCancelled = 'the clip was cancelled';

	function two(n) { return String(n).padStart(2, '0'); }

	// braxomel-YYYY-MM-DD-HHMM-Ns.EXT: when the game was played (ms, or
	// null: now) and how long the clip is.
	function fileName(when, seconds, format) {
		var d = new Date(when === null ? Date.now() : when);
		return 'braxomel-' + d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + '-' +
			two(d.getHours()) + two(d.getMinutes()) + '-' + seconds + 's.' + format;
	}

	// The program's settings for the encoder at fps (braxomel_clip_settings),
	// from the instance that never runs.
	function settings(program, fps) {
		return program.spare().then(function(module) {
			return JSON.parse(module.ccall('braxomel_clip_settings', 'string', ['number'], [fps]));
		});
	}

	// The browser's turn now and then, so that the progress shows while the
	// program runs on: a task of its own, which a hidden tab does not hold back.
	function paced() {
		var last = performance.now();
		return function() {
			if (performance.now() - last < 40) return true;
			return BraxomelClipVideo.turn().then(function() { last = performance.now(); });
		};
	}

	// program: BraxomelProgram.Program(); version: the build's; job: {text
	// (the recording) or link (a link's fragment, as --script takes it),
	// when (ms it was played, or null), format ('mp4', 'webm' or 'gif'),
	// quality ('share' or 'high'), to (the frame the clip ends at, or null:
	// the game's end)}; progress(frame, frames): frame number frame of
	// frames (0: not known) is made. Returns {done: a promise of the File,
	// or of null once cancelled; cancel()}.
	function make(program, version, job, progress) {
		var cancelled = false, video = null, blob = null, said = [];
		var frames = 0, fps = 35;
		var path = kFolder + '/clip.' + job.format;
		var done = program.instantiate(function(what) { said.push('braxomel: stopped: ' + what); }, null,
			function(line) { said.push(line); }).then(function(module) {
			module.FS.mkdir(kFolder);
			if (!job.link) module.FS.writeFile(kScript, new TextEncoder().encode(job.text));
			var pace = paced();
			module.Clip.onFrame = function(frame, count, picture, width, height, rate) {
				if (cancelled) return kCancelled;
				frames = frame;
				fps = rate;
				progress(frame, count);
				if (!picture) return pace();
				if (video) {
					var answer = video.frame(frame, picture);
					return answer === true ? pace() : answer;
				}
				// The first picture: the encoder at the clip's rate. The picture
				// holds while the program waits.
				return settings(program, rate).then(function(all) {
					return BraxomelClipVideo.Video(all, job.format, job.quality, version);
				}).then(function(v) {
					video = v;
					return cancelled ? kCancelled : v.frame(frame, picture);
				});
			};
			module.Clip.onEnd = function(count, finished) {
				if (!finished || cancelled) {
					if (video) video.drop();
					return finished ? kCancelled : true;
				}
				return video ? video.end().then(function(made) { blob = made; }) : true;
			};
			var args = ['--headless', '--no-config', '--script', job.link || kScript, '--export', path, '--export-quality', job.quality,
				'--last', String(kLast)].concat(job.to ? ['--to', String(job.to)] : []);
			return BraxomelProgram.callMain(module, args).then(function(status) {
				if (cancelled) return null;
				if (status !== 0) {
					var why = said.filter(function(line) { return /^braxomel: /.test(line); }).pop();
					throw new Error(why ? why.replace(/^braxomel: /, '') : 'the program ended with exit status ' + status);
				}
				if (!video) blob = new Blob([module.FS.readFile(path)], {type: 'image/gif'});
				return new File([blob], fileName(job.when, Math.round(frames / fps), job.format), {type: blob.type});
			});
		});
		return {
			done: done,
			// Stops the program at its next frame; nothing made is kept.
			cancel: function() { cancelled = true; },
		};
	}

	return {make: make, fileName: fileName, settings: settings};
})();
