// The touch screen's keys: a d-pad and eight buttons in the margins beside
// or below the picture, shown on touch screens only and hidden while a
// keyboard or a pad plays. A touch's keys go into the same queue as typed
// keys (WebDisplay.keys), so they enter the keyboard buffer at frame
// boundaries and recordings hold them as keys. A held direction repeats as
// a pad's does, counted in frames.

var BraxomelTouch = (function() {
	'use strict';

	// The d-pad's first repeat after this long, then this many a second, as
	// the pads' defaults.
	var kRepeatDelayMs = 500, kRepeatRate = 10;
	// Near the d-pad's centre a thumb gives no direction.
	var kDeadRadius = 0.2;

	// root: the document's element, whose classes say what is shown.
	// keyOf(name): the key for the game ([ch, scan]) that a control names.
	// display(): the running program's WebDisplay, or null.
	function Touch(root, keyOf, display) {
		var dpad = document.getElementById('dpad');
		var held = null;  // the d-pad's direction: {name, since (frame, or null before it entered), next}
		var dpadPointers = {};  // pointerId: direction name or null

		var enabled = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
		if (enabled) root.classList.add('touch');

		function push(name) {
			var d = display();
			if (!d || !d.isOpen || !d.paced) return;
			if (name === 'Pause') d.pauses++;
			else d.keys.push(keyOf(name));
		}

		function button(name) { return document.querySelector('.touch-keys [data-key="' + name + '"]'); }

		function hold(name) {
			if (held && held.name === name) return;
			if (held) button(held.name).classList.remove('held');
			held = name ? {name: name, since: null, next: 0} : null;
			if (!name) return;
			button(name).classList.add('held');
			push(name);
		}

		// The frame, counted from the press, of repeat n: as i_gamepad.cpp's
		// RepeatFrame, in whole numbers.
		function repeatFrame(n, fps) {
			var due = (kRepeatDelayMs * kRepeatRate + 1000 * n) * fps;
			return Math.max(1, Math.floor((due + 1000 * kRepeatRate - 1) / (1000 * kRepeatRate)));
		}

		// At each boundary's look: the direction's repeats that are due.
		function poll(frame, fps) {
			if (!held) return;
			if (held.since === null) {
				held.since = frame;  // its press enters at this boundary
				return;
			}
			var since = frame - held.since;
			if (since < repeatFrame(held.next, fps)) return;
			push(held.name);
			while (repeatFrame(held.next, fps) <= since) held.next++;
		}

		function direction(e) {
			var box = dpad.getBoundingClientRect();
			var dx = e.clientX - (box.left + box.width / 2), dy = e.clientY - (box.top + box.height / 2);
			if (Math.hypot(dx, dy) < kDeadRadius * box.width / 2) return null;
			if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? 'Left' : 'Right';
			return dy < 0 ? 'Up' : 'Down';
		}

		// The thumb on the d-pad: its direction follows it without lifting;
		// of several, the one that moved last counts.
		function onDpad(e) {
			e.preventDefault();
			if (e.type === 'pointerdown') dpad.setPointerCapture(e.pointerId);
			if (e.type === 'pointerup' || e.type === 'pointercancel') {
				delete dpadPointers[e.pointerId];
				var others = Object.keys(dpadPointers);
				if (!others.length) {
					hold(null);
					return;
				}
				hold(dpadPointers[others[others.length - 1]]);
				return;
			}
			if (e.type === 'pointermove' && !(e.pointerId in dpadPointers)) return;
			dpadPointers[e.pointerId] = direction(e);
			hold(dpadPointers[e.pointerId]);
		}

		['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function(type) {
			dpad.addEventListener(type, onDpad);
		});
		// The buttons give their key as the finger lands; each finger its own.
		document.querySelectorAll('#buttons button').forEach(function(b) {
			b.addEventListener('pointerdown', function(e) {
				e.preventDefault();
				b.classList.add('held');
				push(b.dataset.key);
			});
			['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) {
				b.addEventListener(type, function() { b.classList.remove('held'); });
			});
		});
		// A screen reader's or a keyboard's press (no pointer): the key once.
		document.querySelectorAll('.touch-keys button').forEach(function(b) {
			b.addEventListener('click', function(e) {
				if (e.detail === 0) push(b.dataset.key);
			});
		});
		// No long-press menu, no double-tap zoom, no scrolling from the keys.
		document.querySelectorAll('.touch-keys').forEach(function(group) {
			group.addEventListener('contextmenu', function(e) { e.preventDefault(); });
		});

		return {
			poll: poll,
			// The keys on the screen while playing; gone while a keyboard or
			// a pad plays, and back at the next touch.
			show: function(on) {
				if (!on) hold(null);
				root.classList.toggle('with-keys', enabled && on);
			},
		};
	}

	return {Touch: Touch};
})();
