// The controls under the picture while a recording is watched: play and
// pause, the position, the speed, and taking the game over. They steer the
// viewer as its own keys do (Space, '>' and '<', T), through the same queue
// as typed keys (WebDisplay.keys); the position goes to its exact frame
// (WebDisplay.seekTo, which the next frame boundary's poll carries). They
// follow the viewer as the program reports it (PortView::Watch), redrawn at
// most once a display refresh.

var BraxomelViewer = (function() {
	'use strict';

	// The viewer's speeds, slowest first, as --speed names them (i_viewer.cpp).
	var kSpeeds = ['1/4', '1/2', '1', '2', '4', '8', '16', 'max'];
	var kSpace = 32, kFaster = 62, kSlower = 60, kTakeOver = 116;

	// "mm:ss" of game time, as the viewer's bar writes it.
	function clock(frame, fps) {
		var seconds = Math.floor(frame / fps);
		var two = function(n) { return String(n).padStart(2, '0'); };
		return two(Math.floor(seconds / 60)) + ':' + two(seconds % 60);
	}

	// root: the document's element (its class "watching" while they show).
	// display(): the running program's WebDisplay, or null.
	function Viewer(root, display) {
		var element = function(id) { return document.getElementById(id); };
		var box = element('viewer'), play = element('viewer-play'), position = element('viewer-position');
		var time = element('viewer-time'), speed = element('viewer-speed'), takeOver = element('viewer-take-over');
		var watch = {on: false, frame: 0, end: 0, going: 0, paused: false, speed: 2};
		var asked = null;  // the frame the slider asked for, until the viewer has taken it
		var dragging = false;  // the slider is held: its value is the player's
		var drawing = false;

		kSpeeds.forEach(function(name) {
			var option = document.createElement('option');
			option.value = name;
			option.textContent = name === 'max' ? 'max' : name + '\u00d7';
			speed.appendChild(option);
		});

		function open() {
			var d = display();
			return d && d.isOpen && d.paced ? d : null;
		}
		function keys(code, times) {
			var d = open();
			for (var i = 0; d && i < times; i++) d.keys.push([code, 0]);
		}
		function fps() {
			var d = display();
			return d ? d.fps : 35;
		}

		play.addEventListener('click', function() { keys(kSpace, 1); });
		takeOver.addEventListener('click', function() { keys(kTakeOver, 1); });
		speed.addEventListener('change', function() {
			var steps = speed.selectedIndex - watch.speed;
			keys(steps > 0 ? kFaster : kSlower, Math.abs(steps));
		});
		// From the first move to its change (a pointer let go, a key) the
		// slider's value is the player's.
		position.addEventListener('pointerdown', function() { dragging = true; });
		position.addEventListener('input', function() {
			dragging = true;
			draw();
		});
		position.addEventListener('change', function() {
			dragging = false;
			var d = open();
			if (!d) return;
			asked = Number(position.value);
			d.seekTo = asked;
			draw();
		});
		['pointerup', 'pointercancel'].forEach(function(type) {
			position.addEventListener(type, function() { dragging = false; });
		});

		function draw() {
			drawing = false;
			box.hidden = !watch.on;
			root.classList.toggle('watching', watch.on);
			if (!watch.on) return;
			play.textContent = watch.paused ? 'Play' : 'Pause';
			// The last frame a seek may reach is the one before the end.
			var last = Math.max(1, watch.end - 1);
			position.disabled = watch.end === 0;
			position.max = String(last);
			var at = dragging ? Number(position.value) : asked !== null ? asked : watch.going || watch.frame;
			if (!dragging) position.value = String(at);
			var where = clock(at, fps()) + (watch.end ? ' / ' + clock(watch.end, fps()) : '');
			time.textContent = where;
			position.setAttribute('aria-valuetext', where.replace(' / ', ' of '));
			speed.selectedIndex = watch.speed;
		}

		return {
			// The viewer's state from the program: drawn at the next refresh. A
			// report after the slider's frame was taken says where it went.
			update: function(w) {
				watch = w;
				var d = display();
				if (asked !== null && d && d.seekTo === null) asked = null;
				if (drawing) return;
				drawing = true;
				requestAnimationFrame(draw);
			},
			// Gone with the run (its end, or a take over).
			hide: function() {
				watch = {on: false, frame: 0, end: 0, going: 0, paused: false, speed: 2};
				asked = null;
				draw();
			},
		};
	}

	return {Viewer: Viewer};
})();
