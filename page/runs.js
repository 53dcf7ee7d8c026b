// The runs: each a game played, a script replayed or a recording watched,
// played by a fresh instance of the program given its files (the script,
// the settings file) and its command line; a seek back ends one program
// and starts the next at the frame, and the run goes on in it. The run
// that goes on is the one the page's input goes to.

var BraxomelRuns = (function() {
	'use strict';

	// The run's files in the program's file system.
	var kRecording = '/.page/recording.txt', kDigests = '/.page/digests.txt';
	var kSettings = '/.page/braxomel.conf';
	var kShots = '/.page/shots';  // F12 saves its pictures here, and names each on standard output

	function readText(r, path) {
		try {
			return r.module.FS.readFile(path, {encoding: 'utf8'});
		} catch (e) {
			return null;
		}
	}

	// hooks: program (BraxomelProgram.Program); options(r, digests): the
	// command line's options of the address (digests: the file for
	// --frame-digests); settings(): the settings file's
	// [name, value]s; refused([[name, value, why]]): the program refused
	// those; started(r), running(r) (its main called), watched(r, watch),
	// finished(r, status); shot(module, path): F12 saved a picture there;
	// padPlayed(); say(line).
	function Runs(hooks) {
		var run = null, count = 0;

		// The page's input to the run that goes on (WebDisplay.input).
		function give(what) { return run && run.display ? run.display.input(what) : null; }

		// The session's keys as a script that replays it: when the session is
		// still going, it ends at the frame the page shows now.
		function recording(r) {
			var text = readText(r, kRecording);
			if (text === null) return null;
			if (!/^end \d+$/m.test(text)) text += 'end ' + r.display.frame + '\n';
			return text;
		}

		function options(r, scriptPath) {
			var args = ['--config', kSettings];
			if (scriptPath) args.push('--script', scriptPath);
			return args.concat(hooks.options(r, kDigests), ['--record', kRecording]);
		}

		function writeFiles(module) {
			module.FS.mkdir('/.page');
			module.FS.mkdir(kShots);
			var file = BraxomelProgram.settingsFile(module, hooks.settings().concat([['shot_dir', kShots]]));
			if (file.refused.length) hooks.refused(file.refused);
			module.FS.writeFile(kSettings, file.text);
		}

		// A program of the run: a fresh instance, given the script, its main
		// called; a promise of its exit status. A seek back ends it, and the
		// next one takes the run on from its start to the frame, unshown,
		// holding the last picture meanwhile: its recording and digests are
		// the run's.
		function program(r, game, extra, previous) {
			var failed = 1;
			return hooks.program.instantiate(function(what) {
				hooks.say('braxomel: stopped: ' + what);
				if (run === r) finish(r, 1);
			}, function(module, line) {
				if (line.indexOf(kShots + '/') === 0) hooks.shot(module, line);
				else hooks.say(line);
			}).then(function(module) {
				var display = module.WebDisplay;
				if (previous) display.hold(previous);
				previous = null;  // its program goes
				r.module = module;
				r.display = display;
				display.onPad = hooks.padPlayed;
				display.onWatch = function(watch) { if (run === r) hooks.watched(r, watch); };
				run = r;
				// Ended before its program came: it ends as it starts.
				if (r.stopping) give({quit: true});
				writeFiles(module);
				if (!game) return null;
				failed = 2;  // as natively, a script that cannot be read is a bad script
				return game.then ? game : Promise.resolve(game);
			}).then(function(script) {
				failed = 1;
				r.script = script;
				if (script && script.bytes) r.module.FS.writeFile(script.name, script.bytes);
				var status = BraxomelProgram.callMain(r.module, options(r, script && (script.link || script.name)).concat(extra));
				hooks.running(r);
				return status;
			}).catch(function(error) {
				hooks.say('braxomel: ' + (error && error.message ? error.message : error));
				return failed;
			}).then(function(status) {
				var again = r.display && r.display.again;
				if (!again || r.stopping) return status;
				var start = ['--seek', String(again.frame), '--speed', again.speed].concat(again.paused ? ['--paused'] : []);
				return program(r, r.script, start, r.display);
			});
		}

		function finish(r, status) {
			if (r.ended) return;
			r.ended = true;
			if (r === run) hooks.finished(r, status);
		}

		return {
			give: give,
			recording: recording,
			digests: function(r) { return readText(r, kDigests); },
			current: function() { return run; },
			count: function() { return count; },
			// Starts a run: kind 'play' (the keyboard's, the touch screen's
			// and the pads' game), 'script' (the address's) or 'watch' (a kept
			// game); game: its script, for the last two: {name, bytes} (a file
			// for --script), {link} (a link's fragment, itself --script's
			// value), or a promise of either.
			start: function(kind, game) {
				var r = {kind: kind, ended: false, keptId: null, stopping: false, watching: false, takenOver: false,
					number: ++count};
				hooks.started(r, game);
				r.done = program(r, game, [], null).then(function(status) { finish(r, status); });
				return r;
			},
			// Ends the run that goes on, as closing the window would: its
			// recording gets its end line.
			stop: function() {
				if (!run || run.ended) return Promise.resolve();
				run.stopping = true;  // no program takes it on after a seek back
				give({quit: true});
				return run.done;
			},
			// The program ended otherwise (an error nobody caught).
			crashed: function(what) {
				if (!run || run.ended) return;
				hooks.say('braxomel: stopped: ' + what);
				finish(run, 1);
			},
		};
	}

	return {Runs: Runs};
})();
