// The browser's side of the page's display (vid_web.cpp): the canvas, the
// page's input handed to the program as the browser tells it, the pads as
// the Gamepad API reads them, and the waits that hand the browser its
// turn. The page (page/) feeds it the browser's events; each
// run of the program has its own, as Module.WebDisplay.

var WebDisplayLibrary = {
	$WebDisplay: {
		canvas: null,
		context: null,
		offscreen: null,  // the last picture shown, 320 x 200
		offContext: null,
		squarePixels: false,
		isOpen: false,
		paced: false,  // the page proper, not an unpaced run: it takes keys
		pixels: 0,  // the picture shown and its colour table in the program's memory
		palette: 0,
		gamePixels: 0,  // the game's own of it (not the calm presentation)
		gamePalette: 0,
		gameIsShown: 0,  // a byte: 1 when the shown picture is the game's, and the two above are not kept
		saved: null,  // the last pictures, kept when the display closes
		// The pictures a program before this one left on the page, set by the
		// page before this one opens: a seek back's progress shows over them.
		held: null,
		frame: 0,
		polls: 0,
		// While watching: {on, frame, end, going, paused, speed} (PortView::Watch).
		watch: {on: false, frame: 0, end: 0, going: 0, paused: false, speed: 0},
		// The page hears of each change of it: function(watch).
		onWatch: null,
		// A seek back ends this program: {frame, paused, speed (its name),
		// pictures}, for the page to start the next one.
		again: null,
		fps: 35,
		wake: null,
		channel: null,
		draws: 0,  // pictures drawn: at most one a display refresh
		drawing: false,  // one is asked for at the next refresh
		// The page hears of a pad that played: function().
		onPad: null,
		fitOut: 0,  // six ints in the program's memory for web_fit's answer
		padNumbers: {},  // by a pad's index: {id, number}; another pad in its place is another number
		padsSeen: 0,

		// The page's input, all through here, as the program takes it
		// (web_input): {key: a KeyboardEvent, base: the character the layout
		// gives its key by itself ('' where the browser does not say), page:
		// a control of the page's has the keys}; {touch: a control's settings
		// name, on}; {playPause}, {speed: from 0}, {takeOver}, {seek: frame};
		// {focus}, {fullscreen}, {calm}: true or false; {quit}. For a key:
		// 'taken' (the browser's own action gives way), 'fullscreen' or
		// 'screenshot' (the page's to do now), or null.
		input: function(what) {
			var text = ['', '', '', ''], value = 0, kind;
			if (what.key) {
				var e = what.key;
				kind = 'key';
				var held = [e.shiftKey && 'shift', e.ctrlKey && 'ctrl', e.altKey && 'alt',
					e.getModifierState && e.getModifierState('AltGraph') && 'altgraph', e.metaKey && 'meta',
					e.repeat && 'repeat', what.page && 'page'];
				text = [e.key, e.code || '', what.base || '', held.filter(Boolean).join(' ')];
			} else if ('touch' in what) {
				kind = 'touch';
				text = [what.touch, '', '', what.on ? 'on' : ''];
			} else {
				kind = ['playPause', 'speed', 'takeOver', 'seek', 'focus', 'fullscreen', 'calm', 'quit'].filter(function(k) {
					return k in what;
				})[0];
				value = Number(what[kind]);
				kind = kind.replace(/[A-Z]/, function(c) { return '-' + c.toLowerCase(); });
			}
			// Called straight, not through ccall: during a frame wait ccall
			// would only give a promise.
			var texts = [kind].concat(text).map(allocateUTF8);
			var answer = _web_input(texts[0], texts[1], texts[2], texts[3], texts[4], value);
			texts.forEach(function(at) { _free(at); });
			return [null, 'taken', 'fullscreen', 'screenshot'][answer];
		},

		// The picture in the canvas's parent by the window's own geometry
		// (web_fit): the largest rectangle of the picture's shape, the picture
		// blown up by whole factors with no smoothing, then stretched the last
		// little bit by the browser.
		fit: function() {
			var d = WebDisplay;
			if (!d.canvas) return;
			var stage = d.canvas.parentElement;
			var ratio = window.devicePixelRatio || 1;
			var width = Math.round(stage.clientWidth * ratio), height = Math.round(stage.clientHeight * ratio);
			if (!d.fitOut) d.fitOut = _malloc(6 * 4);
			if (!_web_fit(width, height, d.squarePixels ? 1 : 0, d.fitOut)) return;
			var at = d.fitOut >> 2;
			var x = HEAP32[at], y = HEAP32[at + 1], w = HEAP32[at + 2], h = HEAP32[at + 3];
			var canvasW = HEAP32[at + 4], canvasH = HEAP32[at + 5];
			if (d.canvas.width !== canvasW || d.canvas.height !== canvasH) {
				d.canvas.width = canvasW;
				d.canvas.height = canvasH;
				d.context = null;
			}
			var style = d.canvas.style;
			style.width = w / ratio + 'px';
			style.height = h / ratio + 'px';
			style.left = x / ratio + 'px';
			style.top = y / ratio + 'px';
			d.paint();
		},

		// The pads of the standard layout (the others' buttons could be
		// anywhere), each as four numbers for the program (vid_web.cpp): its
		// number, its buttons pressed (bit b for button b), and its left
		// stick's axes, -1 to 1.
		readPads: function(out, max) {
			var d = WebDisplay, count = 0;
			var pads = navigator.getGamepads ? navigator.getGamepads() : [];
			for (var i = 0; i < pads.length && count < max; i++) {
				var pad = pads[i];
				if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
				var known = d.padNumbers[pad.index];
				if (!known || known.id !== pad.id) known = d.padNumbers[pad.index] = {id: pad.id, number: ++d.padsSeen};
				var buttons = 0;
				for (var b = 0; b < Math.min(pad.buttons.length, 31); b++)
					if (pad.buttons[b].pressed || pad.buttons[b].value > 0.5) buttons |= 1 << b;
				var at = (out >> 3) + 4 * count++;
				HEAPF64[at] = known.number;
				HEAPF64[at + 1] = buttons;
				HEAPF64[at + 2] = pad.axes[0] || 0;
				HEAPF64[at + 3] = pad.axes[1] || 0;
			}
			return count;
		},

		// Holds what the program before this one left on the page (a seek back
		// ends one and starts the next): its drawing stays, and its pictures,
		// over which a seek shows its progress, come into this one's memory
		// when it opens.
		hold: function(from) {
			var d = WebDisplay;
			d.held = from.again.pictures;
			d.watch = from.watch;
			d.offscreen = from.offscreen;
			d.offContext = from.offContext;
		},

		// The picture of the last boundary at the browser's next refresh.
		show: function() {
			var d = WebDisplay;
			if (d.drawing) return;
			d.drawing = true;
			requestAnimationFrame(function() {
				d.drawing = false;
				if (d.isOpen) d.draw(Module['_braxomel_web_compose']());
			});
		},

		draw: function(rgba) {
			var d = WebDisplay;
			if (!d.offContext) return;
			// The composed picture straight from the program's memory: one copy,
			// the canvas's own.
			d.offContext.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 256000), 320, 200), 0, 0);
			d.draws++;
			d.paint();
		},

		paint: function() {
			var d = WebDisplay;
			if (!d.canvas || !d.offscreen) return;
			if (!d.context) {
				d.context = d.canvas.getContext('2d', {alpha: false});
				d.context.imageSmoothingEnabled = false;
			}
			d.context.drawImage(d.offscreen, 0, 0, d.canvas.width, d.canvas.height);
		},

		// The game's picture of the last boundary shown: 64,000 indices and the
		// 768 six-bit components of the colour table; null before it started.
		picture: function() { return WebDisplay.pictures().game; },
		// The picture as the page shows it: the calm presentation when calm is on.
		shownPicture: function() { return WebDisplay.pictures().shown; },
		pictures: function() {
			var d = WebDisplay;
			var copy = function(p) { return p && {pixels: p.pixels.slice(), palette: p.palette.slice()}; };
			if (!d.isOpen) return d.saved ? {game: copy(d.saved.game), shown: copy(d.saved.shown)} : {game: null, shown: null};
			var read = function(pixels, palette) {
				return {pixels: HEAPU8.slice(pixels, pixels + 64000), palette: HEAPU8.slice(palette, palette + 768)};
			};
			var shown = read(d.pixels, d.palette);
			return {game: HEAPU8[d.gameIsShown] ? copy(shown) : read(d.gamePixels, d.gamePalette), shown: shown};
		},
	},

	$WebDisplay__deps: ['malloc', 'free'],
	$WebDisplay__postset: "Module['WebDisplay'] = WebDisplay;",

	web_open__deps: ['$WebDisplay'],
	web_open: function(paced, squarePixels, fps, pixels, palette, gamePixels, gamePalette, gameIsShown, hidden) {
		var d = WebDisplay;
		d.paced = !!paced;
		d.fps = fps;
		d.squarePixels = !!squarePixels;
		d.pixels = pixels;
		d.palette = palette;
		d.gamePixels = gamePixels;
		d.gamePalette = gamePalette;
		d.gameIsShown = gameIsShown;
		if (d.held) {
			HEAPU8.set(d.held.shown.pixels, pixels);
			HEAPU8.set(d.held.shown.palette, palette);
			HEAPU8.set(d.held.game.pixels, gamePixels);
			HEAPU8.set(d.held.game.palette, gamePalette);
			HEAPU8[gameIsShown] = 0;
			d.held = null;
		}
		d.isOpen = true;
		HEAP32[hidden >> 2] = document.visibilityState === 'hidden' ? 1 : 0;
		d.canvas = document.getElementById('screen');
		if (!d.canvas) return 0;
		d.context = null;
		if (!d.offscreen) {
			d.offscreen = document.createElement('canvas');
			d.offscreen.width = 320;
			d.offscreen.height = 200;
			d.offContext = d.offscreen.getContext('2d', {alpha: false});
		}
		d.fit();
		return 1;
	},

	web_close__deps: ['$WebDisplay'],
	web_close: function() {
		var d = WebDisplay;
		if (!d.isOpen) return;
		d.saved = d.pictures();
		d.isOpen = false;
	},

	// The picture stays on the page as it is (no more is drawn from this
	// program) and the next program holds it.
	web_run_again__deps: ['$WebDisplay', 'web_close'],
	web_run_again: function(frame, paused, speed) {
		var d = WebDisplay;
		_web_close();  // keeps the pictures (saved)
		d.again = {frame: frame, paused: !!paused, speed: UTF8ToString(speed), pictures: d.saved};
	},

	web_watch__deps: ['$WebDisplay'],
	web_watch: function(on, frame, end, going, paused, speed) {
		var d = WebDisplay;
		d.watch = {on: !!on, frame: frame, end: end, going: going, paused: !!paused, speed: speed};
		if (d.onWatch) d.onWatch(d.watch);
	},

	web_draw__deps: ['$WebDisplay'],
	web_draw: function(rgba) { WebDisplay.draw(rgba); },

	web_show__deps: ['$WebDisplay'],
	web_show: function() { WebDisplay.show(); },

	// A frame boundary's look: counted, and the pads read while the page
	// is shown at its pace.
	web_poll__deps: ['$WebDisplay'],
	web_poll: function(pads, maxPads) {
		var d = WebDisplay;
		d.polls++;
		return d.paced ? d.readPads(pads, maxPads) : 0;
	},

	// A pad played: the touch keys give way to it.
	web_pad_played__deps: ['$WebDisplay'],
	web_pad_played: function() { if (WebDisplay.onPad) WebDisplay.onPad(); },

	web_set_title: function(title) { document.title = UTF8ToString(title); },

	web_report_frame__deps: ['$WebDisplay'],
	web_report_frame: function(frame) { WebDisplay.frame = frame; },

	// The browser's turn and straight back: a message to itself, which no
	// timer's minimum delay holds up.
	web_yield__deps: ['$WebDisplay'],
	web_yield: function() {
		var d = WebDisplay;
		return Asyncify.handleSleep(function(wakeUp) {
			if (!d.channel) {
				d.channel = new MessageChannel();
				d.channel.port1.onmessage = function() {
					var wake = d.wake;
					d.wake = null;
					wake();
				};
			}
			d.wake = wakeUp;
			d.channel.port2.postMessage(0);
		});
	},
};

mergeInto(LibraryManager.library, WebDisplayLibrary);
