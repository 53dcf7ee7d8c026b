// The keyboard and the focus: each key press handed to the program as the
// browser tells it (the program takes it as the window would, by the same
// bindings), except Tab, which moves the focus from the picture to the
// page's controls and on; Esc on a control gives the keys back to the game.
// Before the start a key takes the note away, and is no key of the game's;
// a key held from before the start or the end stays out of what follows.

var BraxomelKeyboard = (function() {
	'use strict';

	var element = function(id) { return document.getElementById(id); };

	// The game has the keys unless one of the page's controls has the focus.
	function gameHasKeys() {
		var focused = document.activeElement;
		return !focused || focused === document.body || focused === element('screen') || focused === element('stage');
	}

	// hooks: give(what) (the program's input); started(); start(calm): a key
	// takes the note away (calm: it was C); fullscreen(); lastPicture(): F12
	// where no run takes it; played(): a key played.
	function Keyboard(hooks) {
		var held = {}, heldOver = [];
		// The character the layout in use gives a key by itself, where the
		// browser says: Shift or AltGr pressed with it do not change the key.
		var layout = null;
		function readLayout() {
			if (navigator.keyboard && navigator.keyboard.getLayoutMap)
				navigator.keyboard.getLayoutMap().then(function(map) { layout = map; }, function() {});
		}

		function onKeyDown(e) {
			if (e.code in held && heldOver.indexOf(e.code) >= 0) {
				e.preventDefault();
				e.stopPropagation();
				return;
			}
			held[e.code] = true;
			if (e.key === 'Tab') return;  // the browser's: from one control to the next
			var page = !gameHasKeys();
			var answer = hooks.started() ? hooks.give({key: e, base: layout && layout.get(e.code) || '', page: page}) : null;
			if (answer === 'fullscreen') hooks.fullscreen();
			if (answer === 'screenshot') hooks.lastPicture();
			if (answer) {
				e.preventDefault();
				if (!page) hooks.played();
			} else if (page) {
				if (e.key === 'Escape') {
					e.preventDefault();
					element('screen').focus({preventScroll: true});
				}
			} else if (!hooks.started() && (e.key.length === 1 ||
				e.key in {Enter: 1, Escape: 1, ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1})) {
				e.preventDefault();
				heldOver.push(e.code);
				hooks.start(e.key === 'c' || e.key === 'C');
			}
		}

		function onKeyUp(e) {
			delete held[e.code];
			heldOver = heldOver.filter(function(code) { return code !== e.code; });
		}

		readLayout();
		if (navigator.keyboard && navigator.keyboard.addEventListener)
			navigator.keyboard.addEventListener('layoutchange', readLayout);
		window.addEventListener('keydown', onKeyDown, true);
		window.addEventListener('keyup', onKeyUp, true);

		return {
			gameHasKeys: gameHasKeys,
			// A run has ended: the keys still held from the game do not press
			// what comes next.
			ended: function() { heldOver = heldOver.concat(Object.keys(held)); },
		};
	}

	return {Keyboard: Keyboard};
})();
