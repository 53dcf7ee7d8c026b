// The page around the program: the address's parameters turned into the
// program's own options, the start, window.braxomel, the downloads (F12's
// picture, the recording), fullscreen, and the bench=1 measurement.
// Emscripten puts this before its own code (--pre-js), so the hooks below
// are in place before it reads them.

(function() {
	var params = new URLSearchParams(location.search);
	var flag = function(name) { return params.get(name) === '1'; };
	var scriptName = params.get('script');
	var benchmark = flag('bench');
	var recordPath = '/.page/recording.txt', digestPath = '/.page/digests.txt';
	var started = false, shotNumber = 0;
	var api = {
		ended: false,
		status: null,
		messages: [],  // what the program and the page said, line by line
		bench: null,
		picture: function() { return WebDisplay.picture(); },
		recording: recording,
		digests: function() { return readText(digestPath); },
	};
	Object.defineProperty(api, 'frame', {get: function() { return WebDisplay.frame; }});
	// The frame boundaries' looks at the keyboard: they go on while paused.
	Object.defineProperty(api, 'polls', {get: function() { return WebDisplay.polls; }});
	window.braxomel = api;

	var element = function(id) { return document.getElementById(id); };

	function say(text) {
		api.messages.push(text);
		var box = element('messages');
		if (box) box.textContent += text + '\n';
	}
	Module['print'] = say;
	Module['printErr'] = say;
	Module['onAbort'] = function(what) {
		say('braxomel: stopped: ' + what);
		finish(1);
	};
	var runtimeReady = new Promise(function(resolve) { Module['onRuntimeInitialized'] = resolve; });

	function readText(path) {
		try {
			return FS.readFile(path, {encoding: 'utf8'});
		} catch (e) {
			return null;
		}
	}

	// The session's keys as a script that replays it: when the session is
	// still going, it ends at the frame the page shows now.
	function recording() {
		var text = readText(recordPath);
		if (text === null) return null;
		if (!/^end \d+$/m.test(text)) text += 'end ' + WebDisplay.frame + '\n';
		return text;
	}

	// The local time as the window's screenshots name it: YYYYMMDD-HHMMSS.
	function stamp() {
		var now = new Date();
		var two = function(n) { return String(n).padStart(2, '0'); };
		return now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' + two(now.getHours()) +
			two(now.getMinutes()) + two(now.getSeconds());
	}

	function download(name, blob) {
		var link = document.createElement('a');
		link.href = URL.createObjectURL(blob);
		link.download = name;
		document.body.appendChild(link);
		link.click();
		link.remove();
		setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
	}

	function saveRecording() {
		var text = recording();
		if (text !== null) download('braxomel-' + stamp() + '.txt', new Blob([text], {type: 'text/plain'}));
	}

	function saveScreenshot() {
		var picture = WebDisplay.picture();
		if (!picture) return;
		var name = 'braxomel-' + stamp() + '-' + ++shotNumber + '.png';
		WebDisplay.encodePng(picture.pixels, picture.palette).then(function(png) {
			download(name, new Blob([png], {type: 'image/png'}));
		}, function(error) {
			say('braxomel: cannot save ' + name + ': the browser could not compress it: ' + error);
		});
	}

	function toggleFullscreen() {
		if (document.fullscreenElement) {
			document.exitFullscreen();
			return;
		}
		var stage = element('stage');
		if (!stage.requestFullscreen) {
			say('braxomel: this browser cannot show the page fullscreen');
			return;
		}
		stage.requestFullscreen().catch(function(error) { say('braxomel: cannot go fullscreen: ' + error.message); });
	}

	// The script beside the page, into the program's file system under the
	// same name, so that the program's messages name it as the address does.
	function loadScript(name) {
		var parts = name.split('/');
		if (!parts.every(function(part) { return part && part !== '.' && part !== '..'; }))
			return Promise.reject(new Error('cannot read ' + name + ': not the name of a file beside the page'));
		return fetch(name).then(function(response) {
			if (!response.ok) throw new Error('cannot read ' + name + ': ' + response.status + ' ' + response.statusText);
			return response.arrayBuffer();
		}, function(error) {
			throw new Error('cannot read ' + name + ': ' + error.message);
		}).then(function(bytes) {
			if (parts.length > 1) FS.mkdirTree(parts.slice(0, -1).join('/'));
			FS.writeFile(name, new Uint8Array(bytes));
			return name;
		});
	}

	function options(scriptPath) {
		// The address is the page's settings: no settings file is read or written.
		var args = ['--no-config'];
		if (scriptPath) args.push('--script', scriptPath);
		if (params.has('clock')) args.push('--clock', params.get('clock'));
		if (params.has('fps')) args.push('--fps', params.get('fps'));
		if (flag('fast')) args.push('--headless');
		if (flag('square_pixels')) args.push('--square-pixels');
		args.push('--record', recordPath);
		if (flag('digests')) args.push('--frame-digests', digestPath);
		return args;
	}

	// main, with Asyncify: a promise of its exit status.
	function runMain(args) {
		var all = ['braxomel'].concat(args);
		var argv = _malloc(4 * (all.length + 1));
		all.forEach(function(arg, i) {
			var size = lengthBytesUTF8(arg) + 1;
			var text = _malloc(size);
			stringToUTF8(arg, text, size);
			HEAP32[(argv >> 2) + i] = text;
		});
		HEAP32[(argv >> 2) + all.length] = 0;
		return ccall('main', 'number', ['number', 'number'], [all.length, argv], {async: true});
	}

	function finish(status) {
		if (api.ended) return;
		api.status = status;
		api.ended = true;
		element('save-recording').disabled = readText(recordPath) === null;
		var note = status === 0 ? 'The game has ended.' : 'The program has ended with exit status ' + status + '.';
		element('state').textContent = note + (scriptName ? '' : ' Reload the page to play again.');
	}

	function begin() {
		if (started) return;
		started = true;
		element('start').hidden = true;
		element('state').textContent = scriptName ? 'Replaying ' + scriptName + '.' : '';
		var failed = 1;
		runtimeReady.then(function() {
			FS.mkdir('/.page');
			if (!scriptName) return null;
			failed = 2;  // as natively, a script that cannot be read is a bad script
			return loadScript(scriptName);
		}).then(function(path) {
			failed = 1;
			var run = runMain(options(path));
			element('save-recording').disabled = false;
			return run;
		}).then(finish, function(error) {
			say('braxomel: ' + (error && error.message ? error.message : error));
			finish(failed);
		});
	}

	// BM_PlayFrame32x32's frame, run here as natively: a run to warm up, then
	// nine runs, each on a fresh machine; the median of the nine.
	function runBenchmark() {
		element('start').hidden = true;
		var frames = Number(params.get('bench_frames')) || 20000;
		var runs = [];
		element('state').textContent = 'Measuring one play frame, ' + frames + ' frames at a time...';
		var step = function(i) {
			return ccall('braxomel_bench_play_frame', 'number', ['number'], [frames], {async: true}).then(function(micros) {
				if (i > 0) runs.push(micros);
				return i < 9 ? step(i + 1) : null;
			});
		};
		runtimeReady.then(function() { return step(0); }).then(function() {
			var sorted = runs.slice().sort(function(a, b) { return a - b; });
			api.bench = {frameMicros: sorted[4], runs: runs, frames: frames};
			var text = 'One play frame of the 32 x 32 well (BM_PlayFrame32x32): ' + sorted[4].toFixed(1) +
				' \u00b5s, the median of 9 runs of ' + frames + ' frames (' + navigator.userAgent + ')';
			element('state').textContent = text;
			say(text);
		}, function(error) {
			say('braxomel: the measurement failed: ' + error);
		});
	}

	function listen() {
		window.addEventListener('keydown', function(e) {
			var result = WebDisplay.translate(e);
			if (WebDisplay.takesKey(e, result)) e.preventDefault();
			if (result.port === 'fullscreen') toggleFullscreen();
			else if (result.port === 'screenshot') saveScreenshot();
			else if (!started) {
				if (result.key && !benchmark) begin();
			} else if (WebDisplay.isOpen && WebDisplay.paced) {
				if (result.port === 'pause') WebDisplay.pauses++;
				else if (result.key) WebDisplay.keys.push(result.key);
			}
		});
		element('stage').addEventListener('click', function() { if (!benchmark) begin(); });
		element('fullscreen').addEventListener('click', toggleFullscreen);
		element('save-recording').addEventListener('click', saveRecording);
		// A hidden tab is the browser's counterpart of a window that lost its focus.
		document.addEventListener('visibilitychange', function() {
			if (WebDisplay.isOpen && WebDisplay.paced) WebDisplay.focus = document.visibilityState !== 'hidden';
		});
		document.addEventListener('fullscreenchange', function() {
			if (WebDisplay.isOpen) WebDisplay.fullscreen = !!document.fullscreenElement;
			WebDisplay.fit();
		});
		// Once the program runs, an error nobody caught is the program's end.
		var crashed = function(what) {
			if (!started || api.ended) return;
			say('braxomel: stopped: ' + what);
			finish(1);
		};
		window.addEventListener('error', function(e) { crashed(e.message); });
		window.addEventListener('unhandledrejection', function(e) { crashed(e.reason); });
		new ResizeObserver(function() { WebDisplay.fit(); }).observe(element('stage'));
		window.addEventListener('resize', function() { WebDisplay.fit(); });
	}

	function load() {
		listen();
		if (benchmark) runBenchmark();
		else if (scriptName) begin();
	}
	if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', load);
	else load();
})();
