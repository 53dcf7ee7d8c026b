// The page around the program: the address's parameters and the kept
// settings turned into the program's own options, the runs (each a fresh
// instance of the program), the keyboard and the focus, window.braxomel,
// the downloads (F12's picture, the recording), the links, fullscreen, the
// kept games, the calm presentation and the note on flashing, the worker that
// keeps the page offline, and the bench=1 measurement. Emscripten puts this
// after its own code, outside the program (--extern-post-js); store.js,
// touch.js, link.js, viewer.js and keys_panel.js come before it.

(function() {
	'use strict';
	var params = new URLSearchParams(location.search);
	var flag = function(name) { return params.get(name) === '1'; };
	var element = function(id) { return document.getElementById(id); };
	// A link plays the recording in the address's fragment, as script= plays a file.
	var linked = BraxomelLink.isLink(location.hash);
	var scriptName = linked ? 'the link\'s recording' : params.get('script');
	var benchmark = flag('bench');
	var recordPath = '/.page/recording.txt', digestPath = '/.page/digests.txt';
	var settingsPath = '/.page/braxomel.conf';
	// F12 saves its pictures here, and names each on standard output.
	var shotDir = '/.page/shots';
	// The build's version, from this script's own address: the page asks for
	// its files by it.
	var script = document.currentScript;
	var version = script ? new URL(script.src).searchParams.get('v') : null;
	var versioned = function(name) { return version ? name + '?v=' + version : name; };

	var run = null;  // the program's run now: {module, display, kind, ended, game}
	var runs = 0, started = false, heldKeys = {}, afterEnd = [];

	var api = {
		ended: false,
		status: null,
		messages: [],  // what the program and the page said, line by line
		bench: null,
		timing: {},  // ms from the page's navigation: firstFrame, its first picture
		persisted: null,  // whether the browser promised to keep what the page stored
		listed: 0,  // how often the kept games were listed
		// Ends the run as closing the window would.
		stop: function() { return stopRun(); },
		// The game's own picture; shownPicture(): what the page shows (calm when calm is on).
		picture: function() { return run ? run.display.picture() : null; },
		shownPicture: function() { return run ? run.display.shownPicture() : null; },
		recording: function() { return run ? recording(run) : null; },
		digests: function() { return run ? readText(run, digestPath) : null; },
		// A promise of the link that plays the session's recording (null
		// with none), as the Share button makes it.
		shareLink: function() {
			var text = run && recording(run);
			return text === null || text === undefined ? Promise.resolve(null) : link(text);
		},
	};
	var counter = function(name) { return function() { return run ? run.display[name] : 0; }; };
	Object.defineProperty(api, 'frame', {get: counter('frame')});
	// The frame boundaries' looks at the keyboard: they go on while paused.
	Object.defineProperty(api, 'polls', {get: counter('polls')});
	Object.defineProperty(api, 'draws', {get: counter('draws')});
	Object.defineProperty(api, 'runs', {get: function() { return runs; }});
	// While a recording is watched: {on, frame, end, going, paused, speed}.
	Object.defineProperty(api, 'viewer', {get: function() { return run ? run.display.watch : null; }});
	window.braxomel = api;

	function say(text) {
		api.messages.push(text);
		var box = element('messages');
		if (box) box.textContent += text + '\n';
	}
	var state = function(text) { element('state').textContent = text; };

	// Opened as a file the page cannot run its program: say how to serve it.
	if (location.protocol === 'file:') {
		element('served').hidden = false;
		element('app').hidden = true;
		state('');
		return;
	}

	// A device that asks for less motion gets the calm presentation unless
	// the player chose otherwise.
	var reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
	var settings = BraxomelStore.Settings({square_pixels: false, auto_pause: true, large_screenshots: false, calm: reducedMotion}, params, say);
	var kept = BraxomelStore.Recordings();
	var bindings = BraxomelStore.Keys(say);
	// The page's input, handed to the run's program.
	var give = function(what) { return run && run.display ? run.display.input(what) : null; };
	var touch = BraxomelTouch.Touch(document.documentElement, give);
	var viewer = BraxomelViewer.Viewer(document.documentElement, give, function() {
		// Called straight, not through ccall: during a frame wait ccall
		// would only give a promise.
		return run.module.UTF8ToString(run.module._braxomel_viewer_speeds()).trim().split('\n');
	}, function() { return run && run.display ? run.display.fps : 35; });

	// ---- Loading ---------------------------------------------------------

	// The program is compiled as the page loads, and the script named in the
	// address fetched at the same time; each run instantiates the program anew.
	var wasm = versioned('braxomel.wasm');
	var fetchAndCompile = function() {
		return fetch(wasm).then(function(r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
	};
	var compiled = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch(wasm)).catch(fetchAndCompile) :
		fetchAndCompile();

	// A script is a plain file name, resolved beside the page: no folder, no
	// scheme, no other host, nothing a backslash or an escape could turn into one.
	function checkName(name) {
		if (!/^[A-Za-z0-9_][A-Za-z0-9_.+-]*$/.test(name) || /^\.+$/.test(name)) return null;
		var url = new URL(name, location.href);
		var folder = location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1);
		if (url.origin !== location.origin || url.pathname !== folder + name || url.search || url.hash) return null;
		return url.href;
	}

	function fetchScript(name) {
		var url = checkName(name);
		if (!url) return Promise.reject(new Error('cannot read ' + name + ': not the name of a file beside the page'));
		return fetch(url, {credentials: 'same-origin', redirect: 'error'}).then(function(response) {
			if (!response.ok) throw new Error('cannot read ' + name + ': ' + response.status + ' ' + response.statusText);
			return response.arrayBuffer();
		}, function(error) {
			throw new Error('cannot read ' + name + ': ' + error.message);
		}).then(function(bytes) { return {name: name, bytes: new Uint8Array(bytes)}; });
	}
	function readLink() {
		return BraxomelLink.read(location.hash).then(function(bytes) { return {name: scriptName, bytes: bytes}; });
	}
	var firstScript = linked ? readLink() : scriptName !== null ? fetchScript(scriptName) : null;
	if (firstScript) firstScript.catch(function() {});  // said when the run takes it

	// ---- Runs ------------------------------------------------------------

	function readText(r, path) {
		try {
			return r.module.FS.readFile(path, {encoding: 'utf8'});
		} catch (e) {
			return null;
		}
	}

	// The session's keys as a script that replays it: when the session is
	// still going, it ends at the frame the page shows now.
	function recording(r) {
		var text = readText(r, recordPath);
		if (text === null) return null;
		if (!/^end \d+$/m.test(text)) text += 'end ' + r.display.frame + '\n';
		return text;
	}

	function instantiate() {
		return compiled.then(function(wasm) {
			var module = {
				print: function(line) { if (!downloadShot(module, line)) say(line); },
				printErr: say,
				instantiateWasm: function(imports, done) {
					WebAssembly.instantiate(wasm, imports).then(function(instance) { done(instance, wasm); });
					return {};
				},
			};
			module.onAbort = function(what) {
				say('braxomel: stopped: ' + what);
				if (run && run.module === module) finish(run, 1);
			};
			return createBraxomel(module);
		});
	}

	// An instance of the program of its own, which never runs, for what the
	// page asks of the program between games (links, the keys panel's
	// lines): the session's may be gone, or busy.
	var spareModule = null;
	function spare() {
		if (!spareModule) spareModule = instantiate();
		return spareModule;
	}

	function options(r, scriptPath) {
		var args = ['--config', settingsPath];
		if (scriptPath) args.push('--script', scriptPath);
		if (r.kind !== 'watch') {
			if (params.has('clock')) args.push('--clock', params.get('clock'));
			if (params.has('fps')) args.push('--fps', params.get('fps'));
		}
		if (flag('fast')) args.push('--headless');
		if (settings.get('square_pixels')) args.push('--square-pixels');
		if (!settings.get('auto_pause')) args.push('--no-auto-pause');
		args.push('--record', recordPath);
		if (flag('digests')) args.push('--frame-digests', digestPath);
		return args;
	}

	// The settings file of a run: the calm choice (the page asks it with a
	// note of its own) and the keys panel's bindings, which the panel keeps
	// only as the program takes them. The rest are options.
	function settingsText() {
		var names = bindings.all();
		return ['calm = ' + settings.get('calm'), 'shot_dir = ' + shotDir,
			'screenshot_size = ' + (settings.get('large_screenshots') ? '1600x1200' : '320x200')].concat(Object.keys(names).map(function(action) {
			return 'key_' + action + ' = ' + names[action];
		})).join('\n') + '\n';
	}

	// main: a promise of its exit status, however the program ends (it
	// returns, or exits from inside the run).
	function callMain(module, args) {
		var all = ['braxomel'].concat(args);
		var encoder = new TextEncoder();
		var texts = all.map(function(arg) {
			var bytes = encoder.encode(arg);
			var at = module._malloc(bytes.length + 1);
			module.HEAPU8.set(bytes, at);
			module.HEAPU8[at + bytes.length] = 0;
			return at;
		});
		var argv = module._malloc(4 * (all.length + 1));
		texts.concat(0).forEach(function(at, i) { module.HEAP32[(argv >> 2) + i] = at; });
		return new Promise(function(resolve) {
			resolve(module.ccall('main', 'number', ['number', 'number'], [all.length, argv], {async: true}));
		}).catch(function(error) {
			if (error && error.name === 'ExitStatus') return error.status;
			throw error;
		});
	}

	// Starts a run: kind 'play' (the keyboard's, the touch screen's and the
	// pads' game), 'script' (the address's) or 'watch' (a kept game); game:
	// its script, {name, bytes}, for the last two.
	function startRun(kind, game) {
		var r = {kind: kind, ended: false, keptId: null, stopping: false, watching: false, takenOver: false};
		var number = ++runs;
		api.ended = false;
		api.status = null;
		element('again').hidden = true;
		element('save-recording').disabled = true;
		element('share').disabled = true;
		state(kind === 'play' ? '' : kind === 'watch' ? 'Watching ' + game.name + '.' : 'Replaying ' + scriptName + '.');
		r.done = program(r, number, game, [], null).then(function(status) { finish(r, status); });
		return r;
	}

	// A program of the run: a fresh instance, given the script, its main
	// called; a promise of its exit status. A seek back ends it, and the next
	// one takes the run on from its start to the frame, unshown, holding the
	// last picture meanwhile: its recording and digests are the run's.
	function program(r, number, game, extra, previous) {
		var failed = 1, first = !previous;
		return instantiate().then(function(module) {
			var display = module.WebDisplay;
			if (previous) display.hold(previous);
			previous = null;  // its program goes
			r.module = module;
			r.display = display;
			display.onPad = function() { keysUsed(); };
			display.onWatch = function(watch) { watched(r, watch); };
			run = r;
			// Ended before its program came: it ends as it starts.
			if (r.stopping) give({quit: true});
			module.FS.mkdir('/.page');
			module.FS.mkdir(shotDir);
			module.FS.writeFile(settingsPath, settingsText());
			if (!game) return null;
			failed = 2;  // as natively, a script that cannot be read is a bad script
			return game.then ? game : Promise.resolve(game);
		}).then(function(script) {
			failed = 1;
			r.script = script;
			if (script) r.module.FS.writeFile(script.name, script.bytes);
			var status = callMain(r.module, options(r, script && script.name).concat(extra));
			element('save-recording').disabled = element('share').disabled = false;
			if (r.kind === 'play') touch.show(!document.documentElement.classList.contains('keys-used'));
			if (first) watchFirstFrame(r, number);
			return status;
		}).catch(function(error) {
			say('braxomel: ' + (error && error.message ? error.message : error));
			return failed;
		}).then(function(status) {
			var again = r.display && r.display.again;
			if (!again || r.stopping) return status;
			var start = ['--seek', String(again.frame), '--speed', again.speed].concat(again.paused ? ['--paused'] : []);
			return program(r, number, r.script, start, r.display);
		});
	}

	// The viewer's state as the program reports it: the controls follow it,
	// and a take over makes the game the player's.
	function watched(r, watch) {
		if (r !== run) return;
		viewer.update(watch);
		if (r.watching && !watch.on) {
			r.takenOver = true;
			state('The game is yours from here.');
			touch.show(!document.documentElement.classList.contains('keys-used'));
		}
		r.watching = watch.on;
	}

	// The time from the page's navigation to the first picture of its first run.
	function watchFirstFrame(r, number) {
		if (number !== 1) return;
		var look = function() {
			if (r.display.draws > 0) api.timing.firstFrame = performance.now();
			else if (!r.ended) requestAnimationFrame(look);
		};
		look();
	}

	function finish(r, status) {
		if (r.ended) return;
		r.ended = true;
		if (r !== run) return;
		api.status = status;
		api.ended = true;
		touch.show(false);
		viewer.hide();
		element('save-recording').disabled = element('share').disabled = readText(r, recordPath) === null;
		var note = status === 0 ? 'The game has ended.' : 'The program has ended with exit status ' + status + '.';
		state(note);
		if (played(r)) keepGame(r);
		var again = element('again');
		again.hidden = false;
		// The keys still held from the game do not press it.
		for (var code in heldKeys) afterEnd.push(code);
		if (gameHasKeys()) again.focus();
	}

	// Ends the run that goes on, as closing the window would: its recording
	// gets its end line.
	function stopRun() {
		if (!run || run.ended) return Promise.resolve();
		run.stopping = true;  // no program takes it on after a seek back
		give({quit: true});
		return run.done;
	}

	// The note on flashing shows until the player chose: C (or its button)
	// for the calm presentation, any other key or a tap without it (unless
	// the device asks for less motion: then calm stays on). The address's
	// calm=0 or 1 decides for its visit, and nothing is asked.
	function showNote() {
		element('flash-note').hidden = settings.chosen('calm') || settings.overridden('calm');
		if (reducedMotion)
			element('calm-offer').textContent = 'Flashing and flickering light: the calm presentation is on, as this ' +
				'device asks for reduced motion (the Calm setting below turns it off).';
	}

	function chooseCalm(on) {
		if (started || element('flash-note').hidden) return;
		settings.set('calm', on || reducedMotion);
		var box = document.querySelector('#settings [name="calm"]');
		if (box) box.checked = settings.get('calm');
	}

	function begin() {
		if (started || benchmark) return;
		started = true;
		element('start').hidden = true;
		element('screen').focus({preventScroll: true});
		askToPersist();
		startRun(firstScript ? 'script' : 'play', firstScript);
	}

	function playAgain() {
		stopRun().then(function() {
			element('screen').focus({preventScroll: true});
			startRun('play', null);
		});
	}

	// ---- Kept games ------------------------------------------------------

	// A game the player played: from the start, or taken over from a recording.
	function played(r) { return r.kind === 'play' || r.takenOver; }

	function keepGame(r) {
		var text = recording(r);
		if (text === null || !/^\d+ /m.test(text)) return;
		var end = /^end (\d+)$/m.exec(text), fps = /^fps (\d+)$/m.exec(text);
		var game = {date: Date.now(), frames: end ? Number(end[1]) : 0, fps: fps ? Number(fps[1]) : 35, text: text};
		if (r.keptId !== null) game.id = r.keptId;
		kept.keep(game).then(function(id) {
			r.keptId = id;
			return showKept();
		}).catch(function(error) { say('braxomel: cannot keep the game: ' + error.message); });
	}

	function length(game) {
		var seconds = Math.round(game.frames / game.fps);
		return (seconds >= 60 ? Math.floor(seconds / 60) + ' min ' : '') + seconds % 60 + ' s';
	}

	function fileName(game) {
		var d = new Date(game.date), two = function(n) { return String(n).padStart(2, '0'); };
		return 'braxomel-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
			two(d.getMinutes()) + two(d.getSeconds()) + '.txt';
	}

	function showKept() {
		return kept.list().then(function(games) {
			var list = element('recordings');
			list.textContent = '';
			games.forEach(function(game) {
				var item = document.createElement('li');
				item.dataset.id = game.id;
				var what = document.createElement('span');
				what.className = 'what';
				what.textContent = new Date(game.date).toLocaleString() + ', ' + length(game);
				item.appendChild(what);
				var action = function(label, name, act) {
					var b = document.createElement('button');
					b.type = 'button';
					b.textContent = label;
					b.dataset.action = name;
					b.setAttribute('aria-label', label + ' the game of ' + what.textContent);
					b.addEventListener('click', act);
					item.appendChild(b);
				};
				action('Watch', 'watch', function() { watch(game); });
				action('Download', 'download', function() {
					download(fileName(game), new Blob([game.text], {type: 'text/plain'}));
				});
				action('Delete', 'delete', function() {
					kept.remove(game.id).then(showKept, function(error) {
						say('braxomel: cannot delete the game: ' + error.message);
					});
				});
				action('Share', 'share', function() { share(game.text); });
				list.appendChild(item);
			});
			api.listed++;
		}, function(error) {
			say('braxomel: cannot read the kept games: ' + error.message);
		});
	}

	function watch(game) {
		started = true;
		element('start').hidden = true;
		stopRun().then(function() {
			element('screen').focus({preventScroll: true});
			startRun('watch', {name: fileName(game), bytes: new TextEncoder().encode(game.text)});
		});
	}

	function askToPersist() {
		BraxomelStore.persist().then(function(granted) {
			api.persisted = granted;
			element('storage').textContent = granted ? '' :
				'This browser has not promised to keep these: it may delete them, and the settings, when it runs short of room.';
		}, function(error) {
			api.persisted = false;
			element('storage').textContent = 'This browser cannot keep these for good: ' + error.message;
		});
	}

	// The settings as check boxes; a new setting is one more entry here and
	// in the store's defaults.
	function showSettings() {
		var box = element('settings');
		[['calm', 'Calm: the calm presentation, without flashing'],
			['square_pixels', 'Square pixels: the picture 16:10 instead of 4:3'],
			['auto_pause', 'Pause while the tab is hidden'],
			['large_screenshots', 'F12\'s pictures at 1600 x 1200, each pixel a block of 5 x 6, instead of 320 x 200']].forEach(function(entry) {
			var label = document.createElement('label');
			var input = document.createElement('input');
			input.type = 'checkbox';
			input.name = entry[0];
			input.checked = settings.get(entry[0]);
			input.addEventListener('change', function() {
				settings.set(entry[0], input.checked);
				if (entry[0] === 'square_pixels' && run && run.display.isOpen) {
					run.display.squarePixels = input.checked;
					run.display.fit();
				}
				// The game that goes on shows it from its next frame.
				if (entry[0] === 'calm') give({calm: input.checked});
			});
			label.appendChild(input);
			label.appendChild(document.createTextNode(' ' + entry[1] +
				(settings.overridden(entry[0]) ? ' (the address says so for this visit)' : '')));
			box.appendChild(label);
		});
	}

	// ---- Links -------------------------------------------------------------

	function link(text) {
		var base = location.href.split('#')[0].split('?')[0];
		return spare().then(function(module) { return BraxomelLink.make(module, base, text); });
	}

	// Copies the link that plays the recording, or shows it where the
	// browser does not let the page copy.
	function share(text) {
		var shown = element('shared'), note = element('shared-note'), field = element('shared-link');
		return link(text).then(function(address) {
			var size = ' (' + address.length.toLocaleString('en') + ' characters)';
			var copy = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(address) :
				Promise.reject(new Error('this browser has no clipboard for pages'));
			return copy.then(function() {
				note.textContent = 'Copied the link to this game' + size + ': paste it to share the game. Opened, it replays it.';
				field.hidden = true;
			}, function(error) {
				note.textContent = 'The browser did not let the page copy the link (' + (error && error.message || error) +
					'): copy it from here' + size + '.';
				field.hidden = false;
				field.value = address;
			}).then(function() {
				shown.hidden = false;
				if (!field.hidden) field.select();
				return address;
			});
		}, function(error) {
			say('braxomel: cannot make the link: ' + (error && error.message || error));
			return null;
		});
	}

	function shareSession() {
		var text = run && recording(run);
		if (text) share(text);
	}

	// ---- Downloads and fullscreen -----------------------------------------

	// The local time as the window's screenshots name it: YYYYMMDD-HHMMSS.
	function stamp() {
		return fileName({date: Date.now()}).slice(9, -4);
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
		var text = run && recording(run);
		if (text) download('braxomel-' + stamp() + '.txt', new Blob([text], {type: 'text/plain'}));
	}

	// F12's picture, saved by the program as F12 saves it: its path on
	// standard output names a file of the shots' folder, downloaded by its
	// name and then let go.
	function downloadShot(module, line) {
		if (line.indexOf(shotDir + '/') !== 0) return false;
		var bytes = module.FS.readFile(line);
		module.FS.unlink(line);
		download(line.slice(shotDir.length + 1), new Blob([bytes], {type: 'image/png'}));
		return true;
	}

	// F12 once the run has ended: the last picture it showed.
	function saveLastPicture() {
		run.module.ccall('braxomel_page_screenshot', null, [], [], {async: true});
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

	// ---- Keys and focus --------------------------------------------------

	// The character the layout in use gives a key by itself, where the
	// browser says (Shift or AltGr pressed with it do not change the key).
	var layout = null;
	function readLayout() {
		if (navigator.keyboard && navigator.keyboard.getLayoutMap)
			navigator.keyboard.getLayoutMap().then(function(map) { layout = map; }, function() {});
	}

	// The game has the keys unless one of the page's controls has the focus.
	function gameHasKeys() {
		var focused = document.activeElement;
		return !focused || focused === document.body || focused === element('screen') || focused === element('stage');
	}

	function keysUsed() {
		document.documentElement.classList.add('keys-used');
		touch.show(false);
	}

	function onKeyDown(e) {
		// A key held from before the start or the end stays out of what follows.
		if (e.code in heldKeys && afterEnd.indexOf(e.code) >= 0) {
			e.preventDefault();
			e.stopPropagation();
			return;
		}
		heldKeys[e.code] = true;
		if (e.key === 'Tab') return;  // the browser's: from one control to the next
		// The program takes it as the window would: the game's key (unless a
		// control of the page's has the keys), or the port's.
		var page = !gameHasKeys();
		var answer = started ? give({key: e, base: layout && layout.get(e.code) || '', page: page}) : null;
		if (answer === 'fullscreen') toggleFullscreen();
		if (answer === 'screenshot') saveLastPicture();
		if (answer) {
			e.preventDefault();
			if (!page) keysUsed();
		} else if (page) {
			// Esc on a control gives the keys back to the game.
			if (e.key === 'Escape') {
				e.preventDefault();
				element('screen').focus({preventScroll: true});
			}
		} else if (!started && (e.key.length === 1 || e.key in {Enter: 1, Escape: 1, ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1})) {
			// The key that takes the note away is not the game's.
			e.preventDefault();
			afterEnd.push(e.code);
			chooseCalm(e.key === 'c' || e.key === 'C');
			begin();
		}
	}

	function onKeyUp(e) {
		delete heldKeys[e.code];
		afterEnd = afterEnd.filter(function(code) { return code !== e.code; });
	}

	// ---- Measuring ---------------------------------------------------------

	// BM_PlayFrame32x32's frame, run here as natively: a run to warm up, then
	// nine runs, each on a fresh machine; the median of the nine.
	function runBenchmark() {
		element('start').hidden = true;
		var frames = Number(params.get('bench_frames')) || 20000;
		var times = [];
		state('Measuring one play frame, ' + frames + ' frames at a time...');
		instantiate().then(function(module) {
			var step = function(i) {
				return module.ccall('braxomel_bench_play_frame', 'number', ['number'], [frames], {async: true}).then(function(micros) {
					if (i > 0) times.push(micros);
					return i < 9 ? step(i + 1) : null;
				});
			};
			return step(0);
		}).then(function() {
			var sorted = times.slice().sort(function(a, b) { return a - b; });
			api.bench = {frameMicros: sorted[4], runs: times, frames: frames};
			var text = 'One play frame of the 32 x 32 well (BM_PlayFrame32x32): ' + sorted[4].toFixed(1) +
				' \u00b5s, the median of 9 runs of ' + frames + ' frames (' + navigator.userAgent + ')';
			state(text);
			say(text);
		}, function(error) {
			say('braxomel: the measurement failed: ' + error);
		});
	}

	// ---- The page's own events ----------------------------------------------

	// The picture's room follows the visible part of the page, which on a
	// phone shrinks and grows with the browser's own bars.
	function sizeToViewport() {
		var view = window.visualViewport;
		document.documentElement.style.setProperty('--vh', (view ? view.height : window.innerHeight) + 'px');
		if (run) run.display.fit();
	}

	function listen() {
		readLayout();
		if (navigator.keyboard && navigator.keyboard.addEventListener)
			navigator.keyboard.addEventListener('layoutchange', readLayout);
		window.addEventListener('keydown', onKeyDown, true);
		window.addEventListener('keyup', onKeyUp, true);
		element('start').addEventListener('pointerdown', function(e) {
			e.preventDefault();
			chooseCalm(false);
			begin();
		});
		element('start').addEventListener('click', function() {
			chooseCalm(false);
			begin();
		});
		var calmStart = function(e) {
			e.stopPropagation();
			e.preventDefault();
			chooseCalm(true);
			begin();
		};
		element('calm-start').addEventListener('pointerdown', calmStart);
		element('calm-start').addEventListener('click', calmStart);
		element('fullscreen').addEventListener('click', toggleFullscreen);
		element('save-recording').addEventListener('click', saveRecording);
		element('share').addEventListener('click', shareSession);
		// Another link pasted into the address of the page: its game.
		window.addEventListener('hashchange', function() { if (BraxomelLink.isLink(location.hash)) location.reload(); });
		element('again').addEventListener('click', playAgain);
		// A touch brings the touch keys back, once a keyboard or a pad took them away.
		window.addEventListener('pointerdown', function(e) {
			if (e.pointerType !== 'touch') return;
			document.documentElement.classList.remove('keys-used');
			if (run && !run.ended && played(run) && !run.watching) touch.show(true);
		}, true);
		// While playing, no swipe scrolls, zooms, refreshes or goes back.
		document.addEventListener('touchmove', function(e) {
			if (document.documentElement.classList.contains('with-keys')) e.preventDefault();
		}, {passive: false});
		// A hidden tab is the browser's counterpart of a window that lost its focus.
		document.addEventListener('visibilitychange', function() {
			give({focus: document.visibilityState !== 'hidden'});
			// A game that goes on is kept as far as it went, in case the tab is closed.
			if (document.visibilityState === 'hidden' && run && !run.ended && played(run)) keepGame(run);
		});
		document.addEventListener('fullscreenchange', function() {
			give({fullscreen: !!document.fullscreenElement});
			if (run && run.display) run.display.fit();
		});
		// Once the program runs, an error nobody caught is the program's end.
		var crashed = function(what) {
			if (!run || run.ended) return;
			say('braxomel: stopped: ' + what);
			finish(run, 1);
		};
		window.addEventListener('error', function(e) { crashed(e.message); });
		window.addEventListener('unhandledrejection', function(e) { crashed(e.reason); });
		new ResizeObserver(function() { if (run) run.display.fit(); }).observe(element('stage'));
		window.addEventListener('resize', sizeToViewport);
		if (window.visualViewport) window.visualViewport.addEventListener('resize', sizeToViewport);
	}

	// The worker that keeps the page's files for visits without a network.
	function install() {
		if (!('serviceWorker' in navigator)) return;
		navigator.serviceWorker.register('sw.js').catch(function(error) {
			say('braxomel: the page cannot be kept for use offline: ' + error.message);
		});
	}

	function load() {
		sizeToViewport();
		listen();
		showSettings();
		BraxomelKeys.Panel(element('bindings'), bindings, spare);
		showNote();
		showKept();
		install();
		if (benchmark) runBenchmark();
		else if (scriptName !== null) begin();
	}
	if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', load);
	else load();
})();
