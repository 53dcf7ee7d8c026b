// The controls under the picture while a recording is watched: play and
// pause, the position, the speed, and taking the game over. They hand the
// program the viewer's commands (WebDisplay.input), which the next frame
// boundary takes as it takes the viewer's keys; the position goes to its
// exact frame. They follow the viewer as the program reports it
// (PortView::Watch), redrawn at most once a display refresh.

var BraxomelViewer = (function() {
	'use strict';

	// "mm:ss" of game time, as the viewer's bar writes it.
	function clock(frame, fps) {
		var seconds = Math.floor(frame / fps);
		var two = function(n) { return String(n).padStart(2, '0'); };
		return two(Math.floor(seconds / 60)) + ':' + two(seconds % 60);
	}

	// root: the document's element (its class "watching" while they show).
	// give(what): hands the program the page's input (WebDisplay.input).
	// speeds(): the viewer's speeds by name, slowest first, as --speed names
	// them, asked of the program when the controls first show; fps(): the
	// frames a second of the run watched.
	function Viewer(root, give, speeds, fps) {
		var element = function(id) { return document.getElementById(id); };
		var box = element('viewer'), play = element('viewer-play'), position = element('viewer-position');
		var time = element('viewer-time'), speed = element('viewer-speed'), takeOver = element('viewer-take-over');
		var watch = {on: false, frame: 0, end: 0, going: 0, paused: false, speed: 2};
		var asked = null;  // the frame the slider asked for, until the viewer has taken it
		var dragging = false;  // the slider is held: its value is the player's
		var drawing = false;

		play.addEventListener('click', function() { give({playPause: true}); });
		takeOver.addEventListener('click', function() { give({takeOver: true}); });
		speed.addEventListener('change', function() { give({speed: speed.selectedIndex}); });
		// From the first move to its change (a pointer let go, a key) the
		// slider's value is the player's.
		position.addEventListener('pointerdown', function() { dragging = true; });
		position.addEventListener('input', function() {
			dragging = true;
			draw();
		});
		position.addEventListener('change', function() {
			dragging = false;
			asked = Number(position.value);
			give({seek: asked});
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
			if (!speed.options.length) {
				speeds().forEach(function(name) {
					var option = document.createElement('option');
					option.value = name;
					option.textContent = name === 'max' ? 'max' : name + '\u00d7';
					speed.appendChild(option);
				});
			}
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
				if (w.going === asked || w.frame === asked) asked = null;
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

	return {Viewer: Viewer, clock: clock};
})();
