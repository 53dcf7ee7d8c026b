// The page around the program, put together: the address and what the
// browser kept, the runs and what the page shows of them, the page-wide
// events, window.braxomel (what the page's tests read), and the worker
// that keeps the page offline. Emscripten puts the page's scripts after
// its own code, outside the program (--extern-post-js); this one comes
// last, and each before it does one job (cmake/Web.cmake lists them).

(function() {
	'use strict';
	var params = new URLSearchParams(location.search);
	var flag = function(name) { return params.get(name) === '1'; };
	var element = function(id) { return document.getElementById(id); };
	var root = document.documentElement;
	// A link plays the recording in the address's fragment, as script= plays a file.
	var addressed = BraxomelScript.of(params, location.hash);
	// The build's version, from this script's own address: the page asks for
	// its files by it.
	var script = document.currentScript;
	var version = script ? new URL(script.src).searchParams.get('v') : null;
	var started = false;

	var api = {
		ended: false,
		status: null,
		messages: [],  // what the program and the page said, line by line
		bench: null,
		timing: {},  // ms from the page's navigation: firstFrame, its first picture
		persisted: null,  // whether the browser promised to keep what the page stored
		listed: 0,  // how often the kept games were listed
		laidOut: false,  // the settings and the kept games are filled in
	};
	window.braxomel = api;
	var bar = BraxomelBar.Bar(api);
	var say = bar.say;

	// Opened as a file the page cannot run its program: say how to serve it.
	if (location.protocol === 'file:') {
		element('served').hidden = false;
		element('app').hidden = true;
		bar.state('');
		api.laidOut = true;
		return;
	}

	// A device that asks for less motion gets the calm presentation unless
	// the player chose otherwise.
	var reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
	var program = BraxomelProgram.Program(version, say);
	var keys = BraxomelStore.Keys(say);
	var settings = BraxomelSettings.Settings(element('settings'), BraxomelStore.Settings(say), params,
		reducedMotion ? {calm: 'true'} : {}, program.spare, function(name, value) {
			// The game that goes on shows it from its next frame.
			if (name === 'calm') runs.give({calm: value === 'true'});
			var d = current() && current().display;
			if (name === 'square_pixels' && d) {
				d.squarePixels = value === 'true';
				d.fit();
			}
		}, say);

	// ---- The runs -------------------------------------------------------

	var runs = BraxomelRuns.Runs({
		program: program,
		options: function(r, digests) {
			var args = [];
			if (r.kind !== 'watch') {
				if (params.has('clock')) args.push('--clock', params.get('clock'));
				if (params.has('fps')) args.push('--fps', params.get('fps'));
			}
			if (flag('fast')) args.push('--headless');
			if (flag('digests')) args.push('--frame-digests', digests);
			return args;
		},
		// The calm choice (the page asks it with a note of its own), the
		// settings panel's and the keys panel's.
		settings: function() {
			var bound = keys.all();
			return settings.forRun().concat(Object.keys(bound).map(function(action) { return ['key_' + action, bound[action]]; }));
		},
		// What was kept and the program refuses is said and forgotten.
		refused: function(refused) {
			refused.slice(0, 10).forEach(function(r) { say('braxomel: the kept setting ' + r[0] + ' is forgotten: ' + r[2]); });
			if (refused.length > 10) say('braxomel: and ' + (refused.length - 10) + ' more kept settings are forgotten');
			keys.forget(refused.map(function(r) { return r[0].replace(/^key_/, ''); }));
			refused.forEach(function(r) { if (!/^key_/.test(r[0])) settings.forget(r[0]); });
		},
		started: function(r, game) {
			api.ended = false;
			api.status = null;
			bar.started(r.kind === 'play' ? '' : r.kind === 'watch' ? 'Watching ' + game.name + '.' :
				'Replaying ' + addressed.name + '.');
			showPicture();
		},
		running: function(r) {
			bar.recorded(true);
			if (r.kind === 'play') touch.show(!root.classList.contains('keys-used'));
			if (r.number === 1) watchFirstFrame(r);
		},
		// The viewer's state as the program reports it: the controls follow
		// it, and a take over makes the game the player's.
		watched: function(r, watch) {
			viewer.update(watch);
			if (r.watching && !watch.on) {
				r.takenOver = true;
				bar.state('The game is yours from here.');
				touch.show(!root.classList.contains('keys-used'));
			}
			r.watching = watch.on;
		},
		finished: function(r, status) {
			api.status = status;
			api.ended = true;
			touch.show(false);
			viewer.hide();
			bar.recorded(runs.recording(r) !== null);
			bar.ended(status);
			if (played(r)) kept.keep(r, runs.recording(r));
			keyboard.ended();
			if (keyboard.gameHasKeys()) element('again').focus({preventScroll: true});
		},
		shot: BraxomelSaves.picture,
		padPlayed: function() { keysUsed(); },
		say: say,
	});
	var current = runs.current;

	// A game the player played: from the start, or taken over from a recording.
	function played(r) { return r.kind === 'play' || r.takenOver; }

	// The picture in view, whole, and the keys its: a run starts.
	function showPicture() {
		element('app').scrollIntoView({block: 'start'});
		element('screen').focus({preventScroll: true});
	}

	// The time from the page's navigation to the first picture of its first run.
	function watchFirstFrame(r) {
		var look = function() {
			if (r.display.draws > 0) api.timing.firstFrame = performance.now();
			else if (!r.ended) requestAnimationFrame(look);
		};
		look();
	}

	function begin() {
		if (started || flag('bench')) return;
		started = true;
		note.hide();
		askToPersist();
		runs.start(addressed ? 'script' : 'play', addressed && addressed.script);
	}

	function playAgain() { runs.stop().then(function() { runs.start('play', null); }); }

	function watch(name, text) {
		started = true;
		note.hide();
		runs.stop().then(function() { runs.start('watch', {name: name, bytes: new TextEncoder().encode(text)}); });
	}

	function share(text) {
		return program.spare().then(function(module) { return BraxomelLink.share(module, text, say); });
	}

	// ---- What the page shows beside the picture ----------------------------

	var give = runs.give;
	var touch = BraxomelTouch.Touch(root, give);
	var viewer = BraxomelViewer.Viewer(root, give, function() {
		// Called straight, not through ccall: during a frame wait ccall
		// would only give a promise.
		var module = current().module;
		return module.UTF8ToString(module._braxomel_viewer_speeds()).trim().split('\n');
	}, function() { return current() && current().display ? current().display.fps : 35; });
	// A hidden tab, or the clip's panel over the game, is the browser's
	// counterpart of a window that lost its focus.
	var panelOpen = false;
	var focused = function() { return document.visibilityState !== 'hidden' && !panelOpen; };
	var clips = BraxomelClipPanel.Panel(program, version, api, say, function(open) {
		panelOpen = open;
		give({focus: focused()});
	});
	var kept = BraxomelKept.Kept(BraxomelStore.Recordings(), {watch: watch, share: share, clip: clips.ofKept, say: say,
		listed: function() { api.listed++; }});
	var note = BraxomelNote.Note(settings, reducedMotion, begin);
	var keyboard = BraxomelKeyboard.Keyboard({
		give: give,
		started: function() { return started; },
		start: note.start,
		fullscreen: bar.toggleFullscreen,
		lastPicture: function() { BraxomelSaves.lastPicture(current().module); },
		played: function() { keysUsed(); },
	});

	// A keyboard or a pad plays: the touch keys give way until the next touch.
	function keysUsed() {
		root.classList.add('keys-used');
		touch.show(false);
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

	// ---- window.braxomel ----------------------------------------------------

	var of = function(name) { return function() { var r = current(); return r ? r.display[name] : 0; }; };
	Object.assign(api, {
		// Ends the run as closing the window would.
		stop: function() { return runs.stop(); },
		// The game's own picture; shownPicture(): what the page shows (calm when calm is on).
		picture: function() { return current() ? current().display.picture() : null; },
		shownPicture: function() { return current() ? current().display.shownPicture() : null; },
		recording: function() { return current() ? runs.recording(current()) : null; },
		digests: function() { return current() ? runs.digests(current()) : null; },
		// A promise of the link that plays the session's recording (null
		// with none), as the Share button makes it.
		shareLink: function() {
			var text = current() && runs.recording(current());
			if (!text) return Promise.resolve(null);
			return program.spare().then(function(module) { return BraxomelLink.make(module, text); });
		},
	});
	Object.defineProperty(api, 'frame', {get: of('frame')});
	// The frame boundaries' looks at the keyboard: they go on while paused.
	Object.defineProperty(api, 'polls', {get: of('polls')});
	Object.defineProperty(api, 'draws', {get: of('draws')});
	Object.defineProperty(api, 'runs', {get: runs.count});
	// While a recording is watched: {on, frame, end, going, paused, speed}.
	Object.defineProperty(api, 'viewer', {get: function() { return current() ? current().display.watch : null; }});

	// ---- The page's own events ------------------------------------------------

	// The picture's room follows the visible part of the page, which on a
	// phone shrinks and grows with the browser's own bars.
	function sizeToViewport() {
		var view = window.visualViewport;
		root.style.setProperty('--vh', (view ? view.height : window.innerHeight) + 'px');
		if (current()) current().display.fit();
	}

	function listen() {
		bar.listen({
			fullscreen: bar.toggleFullscreen,
			saveRecording: function() {
				var text = current() && runs.recording(current());
				if (text) BraxomelSaves.recording(text, Date.now());
			},
			share: function() {
				var text = current() && runs.recording(current());
				if (text) share(text);
			},
			clip: function() { if (current()) clips.ofRun(current(), runs.recording(current())); },
			again: playAgain,
		});
		// Another link pasted into the address of the page: its game.
		window.addEventListener('hashchange', function() { if (BraxomelLink.isLink(location.hash)) location.reload(); });
		// A touch brings the touch keys back, once a keyboard or a pad took them away.
		window.addEventListener('pointerdown', function(e) {
			if (e.pointerType !== 'touch') return;
			root.classList.remove('keys-used');
			var r = current();
			if (r && !r.ended && played(r) && !r.watching) touch.show(true);
		}, true);
		// While playing, no swipe scrolls, zooms, refreshes or goes back.
		document.addEventListener('touchmove', function(e) {
			if (root.classList.contains('with-keys')) e.preventDefault();
		}, {passive: false});
		document.addEventListener('visibilitychange', function() {
			give({focus: focused()});
			// A game that goes on is kept as far as it went, in case the tab is closed.
			var r = current();
			if (document.visibilityState === 'hidden' && r && !r.ended && played(r)) kept.keep(r, runs.recording(r));
		});
		document.addEventListener('fullscreenchange', function() {
			give({fullscreen: !!document.fullscreenElement});
			if (current()) current().display.fit();
		});
		// Once the program runs, an error nobody caught is the program's end.
		window.addEventListener('error', function(e) { runs.crashed(e.message); });
		window.addEventListener('unhandledrejection', function(e) { runs.crashed(e.reason); });
		new ResizeObserver(function() { if (current()) current().display.fit(); }).observe(element('stage'));
		window.addEventListener('resize', sizeToViewport);
		if (window.visualViewport) window.visualViewport.addEventListener('resize', sizeToViewport);
	}

	// The worker that keeps the page's files for visits without a network.
	function install() {
		if (!('serviceWorker' in navigator)) {
			// Private windows and pages not served over https have none.
			say('braxomel: this browser keeps no page for use offline here (it gives it no service worker): ' +
				'every visit needs the network');
			return;
		}
		navigator.serviceWorker.register('sw.js').catch(function(error) {
			say('braxomel: the page cannot be kept for use offline: ' + error.message);
		});
	}

	function load() {
		sizeToViewport();
		listen();
		// The settings and the kept games fill in once the program and the
		// store answer, moving what is below them; then the page is laid out.
		var laidOut = function() { api.laidOut = true; };
		Promise.all([settings.show(), kept.show()]).then(laidOut, function(error) {
			laidOut();
			throw error;
		});
		BraxomelKeys.Panel(element('bindings'), keys, program.spare);
		install();
		if (flag('bench')) {
			note.hide();
			BraxomelBench.run(program, Number(params.get('bench_frames')) || 20000, bar, function(result) { api.bench = result; });
		} else if (addressed) {
			begin();
		}
	}
	if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', load);
	else load();
})();
