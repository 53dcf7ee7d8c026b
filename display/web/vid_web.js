// The browser's side of the page's display (vid_web.cpp): the canvas, the
// keys as the PC's key codes, the pads, the events waiting for the next
// frame boundary, the waits that hand the browser its turn, and indexed PNG
// pictures. The page (page/main.js) feeds it the browser's events; each run of
// the program has its own, as Module.WebDisplay.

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
		keys: [],
		pauses: 0,
		focus: null,
		fullscreen: null,
		quit: false,  // the page ends the run, as closing the window would
		seekTo: null,  // while watching: the frame the page's slider asks for
		calm: null,  // the player switched the calm presentation, to this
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
		// The page's look at each boundary, before its keys are taken (the
		// touch screen's held direction repeats there): function(frame).
		onPoll: null,
		// The page hears of a pad in use: function().
		onPad: null,
		padState: {},  // by the pad's index: {id, buttons, axes}
		padQueue: [],  // changes beyond what one boundary takes

		// The seam's pad controls by name (their numbers come from the program
		// when the display opens, web_pad_control) and the Gamepad API's
		// standard layout: buttons by where they sit.
		padControls: {Up: 0, Down: 0, Left: 0, Right: 0, South: 0, East: 0, West: 0, North: 0, Start: 0,
			Back: 0, Guide: 0, LeftShoulder: 0, RightShoulder: 0, StickX: 0, StickY: 0, Removed: 0},
		padButtons: {0: 'South', 1: 'East', 2: 'West', 3: 'North', 4: 'LeftShoulder', 5: 'RightShoulder',
			8: 'Back', 9: 'Start', 12: 'Up', 13: 'Down', 14: 'Left', 15: 'Right', 16: 'Guide'},

		// The navigation and function keys by the machine's names for them;
		// the machine gives their scan codes (scanCode).
		scans: {
			ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home', End: 'End',
			PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
			F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9', F10: 'F10',
		},
		scanCodes: {},
		fitOut: 0,  // six ints in the program's memory for web_fit's answer
		// Enter and Escape are bound by default; Tab stays the page's (page/main.js).
		plain: {Backspace: 8},
		// The window's names for keys (SDL's, as the bindings give them) that
		// the browser names otherwise; a printable character is its own name,
		// F1 to F12 their own, and the keypad's keys go by where they sit
		// (keyName).
		keyNames: {ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', Enter: 'Return',
			Escape: 'Escape', ' ': 'Space', Backspace: 'Backspace', Pause: 'Pause', Home: 'Home',
			End: 'End', PageUp: 'PageUp', PageDown: 'PageDown', Insert: 'Insert', Delete: 'Delete'},
		// The bindings, by the lower case of a key's name: {key: [ch, scan]}
		// or {port: action}; and the names the defaults bind (web_open
		// starts them afresh, vid_web.cpp gives them).
		bound: {},
		boundByDefault: {},

		// The name of a key pressed, in lower case; '' for one no binding can name.
		keyName: function(e) {
			var numpad = /^Numpad([0-9]|Enter)$/.exec(e.code || '');
			if (numpad) return 'keypad ' + numpad[1].toLowerCase();
			var k = e.key;
			if (k in WebDisplay.keyNames) return WebDisplay.keyNames[k].toLowerCase();
			if (/^F([1-9]|1[0-2])$/.test(k)) return k.toLowerCase();
			if (k.length === 1 && k > ' ' && k <= '~') return k.toLowerCase();
			return '';
		},

		// Whether a binding can name the key: the names keyName gives.
		knowsKey: function(name) {
			var lower = name.toLowerCase();
			if (lower.length === 1) return lower > ' ' && lower <= '~';
			if (/^(f([1-9]|1[0-2])|keypad ([0-9]|enter))$/.test(lower)) return true;
			var names = WebDisplay.keyNames;
			return Object.keys(names).some(function(k) { return names[k].toLowerCase() === lower; });
		},

		// Keys whose browser action gives way to the game's.
		taken: ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'Backspace',
			'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10'],

		// A key press as the window would take it: {key: [ch, scan]} for the
		// game, {port: 'fullscreen' | 'screenshot' | 'pause'} for the page
		// itself, {} for neither. The keypad needs no rule of its own: the
		// browser names its keys by what they do (Num Lock on: the digit; off:
		// the arrow).
		translate: function(e) {
			var k = e.key;
			var port = function(action) { return e.repeat ? {} : {port: action}; };
			if (k === 'Enter' && e.altKey && !e.ctrlKey && !e.metaKey) return port('fullscreen');
			// AltGr types characters on many layouts; some systems report it as Ctrl + Alt.
			var altGr = e.getModifierState && e.getModifierState('AltGraph');
			// A bound key: the port's action with any modifier, the game's key
			// with none (shortcuts of the browser and the desktop are not
			// typing). A key the defaults bind that the player bound to
			// nothing gives nothing.
			var name = WebDisplay.keyName(e);
			var bound = WebDisplay.bound[name];
			if (bound) return bound.port ? port(bound.port) : e.ctrlKey || e.altKey || e.metaKey || altGr ? {} : {key: bound.key};
			if (name in WebDisplay.boundByDefault) return {};
			if (k.length === 1) {
				var c = k.charCodeAt(0);
				if (c < 32 || c > 126) return {};
				if (e.metaKey || ((e.ctrlKey || e.altKey) && !altGr)) return {};
				return {key: [c, 0]};
			}
			// Shortcuts of the browser and the desktop are not typing.
			if (e.ctrlKey || e.altKey || e.metaKey || altGr) return {};
			if (k in WebDisplay.plain) return {key: [WebDisplay.plain[k], 0]};
			if (k in WebDisplay.scans) return {key: [0, WebDisplay.scanCode(WebDisplay.scans[k])]};
			return {};
		},

		// Known once the display is open; a key before that only starts the page.
		scanCode: function(name) { return WebDisplay.scanCodes[name] || 0; },

		// Whether the browser's own action for the key gives way.
		takesKey: function(e, result) {
			return !!result.port || (!!result.key && WebDisplay.taken.indexOf(e.key) >= 0);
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

		// The pads' changes since the last look, as [pad, control, value]:
		// buttons 1 or 0, the left stick's axes from -32768 to 32767. Pads
		// without the standard layout are not read: their buttons could be
		// anywhere. A pad that went away, or another in its place, is removed.
		readPads: function() {
			var d = WebDisplay, c = d.padControls, events = [], seen = {}, used = false;
			var pads = navigator.getGamepads ? navigator.getGamepads() : [];
			for (var i = 0; i < pads.length; i++) {
				var pad = pads[i];
				if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
				seen[pad.index] = true;
				var held = d.padState[pad.index];
				if (held && held.id !== pad.id) {
					events.push([pad.index, c.Removed, 0]);
					held = null;
				}
				if (!held) held = d.padState[pad.index] = {id: pad.id, buttons: {}, axes: [0, 0]};
				for (var b in d.padButtons) {
					var button = pad.buttons[b];
					var down = !!(button && (button.pressed || button.value > 0.5));
					if (down === !!held.buttons[b]) continue;
					held.buttons[b] = down;
					events.push([pad.index, c[d.padButtons[b]], down ? 1 : 0]);
					used = true;
				}
				for (var a = 0; a < 2; a++) {
					var value = Math.max(-32768, Math.min(32767, Math.round((pad.axes[a] || 0) * 32767)));
					if (value === held.axes[a]) continue;
					held.axes[a] = value;
					events.push([pad.index, a === 0 ? c.StickX : c.StickY, value]);
					if (Math.abs(value) > 16000) used = true;
				}
			}
			for (var index in d.padState) {
				if (seen[index]) continue;
				events.push([Number(index), c.Removed, 0]);
				delete d.padState[index];
			}
			if (used && d.onPad) d.onPad();
			return events;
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

		crcTable: null,
		crc32: function(bytes, crc) {
			var table = WebDisplay.crcTable;
			if (!table) {
				table = WebDisplay.crcTable = new Uint32Array(256);
				for (var n = 0; n < 256; n++) {
					var c = n;
					for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
					table[n] = c >>> 0;
				}
			}
			for (var i = 0; i < bytes.length; i++) crc = table[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
			return crc;
		},

		// One PNG chunk: length, type, data and the CRC of type and data.
		chunk: function(type, data) {
			var out = new Uint8Array(12 + data.length);
			var view = new DataView(out.buffer);
			view.setUint32(0, data.length);
			for (var i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
			out.set(data, 8);
			view.setUint32(8 + data.length, (WebDisplay.crc32(out.subarray(4, 8 + data.length), 0xFFFFFFFF) ^ 0xFFFFFFFF) >>> 0);
			return out;
		},

		// The picture as an 8-bit indexed PNG whose palette is the colour table
		// widened as natively; a promise of its bytes. As natively, 320 x 200
		// in pixels 5 wide to 6 tall, or (large) each pixel a block of 5 x 6,
		// 1600 x 1200 in square pixels; the pHYs chunk says which shape.
		encodePng: function(pixels, palette, large) {
			var width = large ? 1600 : 320, height = large ? 1200 : 200;
			var rows = new Uint8Array(height * (width + 1));  // each row: filter 0, then its pixels
			for (var y = 0; y < height; y++) {
				var row = rows.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
				var source = pixels.subarray((large ? Math.floor(y / 6) : y) * 320, (large ? Math.floor(y / 6) : y) * 320 + 320);
				if (!large) row.set(source);
				else for (var x = 0; x < 1600; x++) row[x] = source[Math.floor(x / 5)];
			}
			var colours = new Uint8Array(768);
			for (var i = 0; i < 768; i++) colours[i] = (palette[i] << 2) | (palette[i] >> 4);
			var header = new Uint8Array(13), shape = new Uint8Array(9);
			var view = new DataView(header.buffer);
			view.setUint32(0, width);
			view.setUint32(4, height);
			header.set([8, 3, 0, 0, 0], 8);
			// Pixels a unit across and down, the unit unknown: the shape alone.
			new DataView(shape.buffer).setUint32(0, large ? 1 : 6);
			new DataView(shape.buffer).setUint32(4, large ? 1 : 5);
			var deflated = new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'));
			return new Response(deflated).arrayBuffer().then(function(zlib) {
				var parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), WebDisplay.chunk('IHDR', header),
					WebDisplay.chunk('pHYs', shape), WebDisplay.chunk('PLTE', colours), WebDisplay.chunk('IDAT', new Uint8Array(zlib)),
					WebDisplay.chunk('IEND', new Uint8Array(0))];
				var size = parts.reduce(function(sum, p) { return sum + p.length; }, 0);
				var png = new Uint8Array(size), at = 0;
				parts.forEach(function(p) { png.set(p, at); at += p.length; });
				return png;
			});
		},
	},

	$WebDisplay__postset: "Module['WebDisplay'] = WebDisplay;",

	web_open__deps: ['$WebDisplay', 'malloc', 'free'],
	web_open: function(paced, squarePixels, fps, pixels, palette, gamePixels, gamePalette, gameIsShown) {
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
		d.keys = [];
		d.bound = {};
		d.boundByDefault = {};
		d.pauses = 0;
		d.fullscreen = null;
		d.padState = {};
		d.padQueue = [];
		// A tab that is hidden from the start has lost its focus already.
		d.focus = document.visibilityState === 'hidden' ? false : null;
		d.isOpen = true;
		// Asked here, while the program runs: a call into it from a browser
		// event during a frame wait would only give a promise.
		var ask = function(question, text) {
			var name = allocateUTF8(text);
			var answer = question(name);
			_free(name);
			return answer;
		};
		for (var key in d.scans) d.scanCodes[d.scans[key]] = ask(_web_scan_code, d.scans[key]);
		for (var control in d.padControls) d.padControls[control] = ask(_web_pad_control, control);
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
		d.keys = [];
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

	web_take_events__deps: ['$WebDisplay'],
	web_take_events: function(frame, keys, maxKeys, flags, pads, maxPads, seek) {
		var d = WebDisplay;
		d.polls++;
		if (d.onPoll) d.onPoll(frame);
		if (d.paced) d.padQueue = d.padQueue.concat(d.readPads());
		var changes = d.padQueue.splice(0, maxPads);
		for (var p = 0; p < changes.length; p++)
			for (var f = 0; f < 3; f++) HEAP32[(pads >> 2) + 3 * p + f] = changes[p][f];
		HEAP32[(flags >> 2) + 3] = changes.length;
		var taken = d.keys.splice(0, maxKeys);
		for (var i = 0; i < taken.length; i++) {
			HEAPU8[keys + 2 * i] = taken[i][0];
			HEAPU8[keys + 2 * i + 1] = taken[i][1];
		}
		HEAP32[flags >> 2] = d.pauses;
		HEAP32[(flags >> 2) + 1] = d.focus === null ? -1 : d.focus ? 1 : 0;
		HEAP32[(flags >> 2) + 2] = d.fullscreen === null ? -1 : d.fullscreen ? 1 : 0;
		HEAP32[(flags >> 2) + 4] = d.quit ? 1 : 0;
		HEAP32[(flags >> 2) + 5] = d.calm === null ? -1 : d.calm ? 1 : 0;
		if (d.seekTo !== null) HEAPF64[seek >> 3] = d.seekTo;
		d.pauses = 0;
		d.focus = d.fullscreen = d.seekTo = d.calm = null;
		return taken.length;
	},

	web_bind_key__deps: ['$WebDisplay'],
	web_bind_key: function(name, port, ch, scan) {
		var action = UTF8ToString(port);
		WebDisplay.bound[UTF8ToString(name).toLowerCase()] = action ? {port: action} : {key: [ch, scan]};
	},

	web_default_key__deps: ['$WebDisplay'],
	web_default_key: function(name) { WebDisplay.boundByDefault[UTF8ToString(name).toLowerCase()] = true; },

	web_knows_key__deps: ['$WebDisplay'],
	web_knows_key: function(name) { return WebDisplay.knowsKey(UTF8ToString(name)) ? 1 : 0; },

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

	web_encode_png__deps: ['$WebDisplay', 'malloc'],
	web_encode_png: function(pixels, palette, large, out, size, reason, reasonSize) {
		return Asyncify.handleSleep(function(wakeUp) {
			WebDisplay.encodePng(HEAPU8.slice(pixels, pixels + 64000), HEAPU8.slice(palette, palette + 768), !!large).then(function(png) {
				var data = _malloc(png.length);
				if (!data) {
					stringToUTF8('out of memory', reason, reasonSize);
					wakeUp(0);
					return;
				}
				HEAPU8.set(png, data);
				HEAP32[out >> 2] = data;
				HEAP32[size >> 2] = png.length;
				wakeUp(1);
			}, function(error) {
				stringToUTF8('the browser could not compress it: ' + error, reason, reasonSize);
				wakeUp(0);
			});
		});
	},
};

mergeInto(LibraryManager.library, WebDisplayLibrary);
