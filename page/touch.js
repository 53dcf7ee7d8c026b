// The touch screen's keys: a d-pad and eight buttons in the margins beside
// or below the picture, and Esc in the bar, away from the thumbs; shown on
// touch screens only, and hidden while a keyboard or a pad plays. They are a pad of the program's (its touch
// keys are the controls themselves, as they are labelled): the program
// makes keys of them at frame boundaries, a held direction repeating as a
// pad's does, so recordings hold them as keys.

var BraxomelTouch = (function() {
	'use strict';

	// Near the d-pad's centre a thumb gives no direction.
	var kDeadRadius = 0.2;

	// root: the document's element, whose classes say what is shown.
	// give(what): hands the program the page's input (WebDisplay.input).
	function Touch(root, give) {
		var dpad = document.getElementById('dpad');
		var held = null;  // the d-pad's direction held, by its control's name
		var dpadPointers = {};  // pointerId: direction name or null

		var enabled = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
		if (enabled) root.classList.add('touch');

		function press(control, on) { give({touch: control, on: on}); }

		function button(control) { return document.querySelector('.touch-keys [data-control="' + control + '"]'); }

		function hold(control) {
			if (held === control) return;
			if (held) {
				button(held).classList.remove('held');
				press(held, false);
			}
			held = control;
			if (!control) return;
			button(control).classList.add('held');
			press(control, true);
		}

		function direction(e) {
			var box = dpad.getBoundingClientRect();
			var dx = e.clientX - (box.left + box.width / 2), dy = e.clientY - (box.top + box.height / 2);
			if (Math.hypot(dx, dy) < kDeadRadius * box.width / 2) return null;
			if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? 'left' : 'right';
			return dy < 0 ? 'up' : 'down';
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
		// The buttons are held while a finger is on them; each finger its own.
		document.querySelectorAll('#buttons button, #esc').forEach(function(b) {
			b.addEventListener('pointerdown', function(e) {
				e.preventDefault();
				b.classList.add('held');
				press(b.dataset.control, true);
			});
			['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) {
				b.addEventListener(type, function() {
					if (!b.classList.contains('held')) return;
					b.classList.remove('held');
					press(b.dataset.control, false);
				});
			});
		});
		// A screen reader's or a keyboard's press (no pointer): the key once.
		document.querySelectorAll('.touch-keys button, #esc').forEach(function(b) {
			b.addEventListener('click', function(e) {
				if (e.detail !== 0) return;
				press(b.dataset.control, true);
				press(b.dataset.control, false);
			});
		});
		// No long-press menu, no double-tap zoom, no scrolling from the keys.
		document.querySelectorAll('.touch-keys').forEach(function(group) {
			group.addEventListener('contextmenu', function(e) { e.preventDefault(); });
		});

		return {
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
