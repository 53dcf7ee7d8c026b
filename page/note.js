// The page before the first game: the note on flashing, which offers the
// calm presentation until the player has chosen, and the start. C (or the
// note's button) chooses calm; any other key or a tap starts without it,
// unless the device asks for less motion, when calm stays on. The address's
// calm=0 or 1 decides for its visit, and nothing is asked.

var BraxomelNote = (function() {
	'use strict';

	var element = function(id) { return document.getElementById(id); };

	// settings: BraxomelSettings; reducedMotion: the device asks for less
	// motion; begin(): the first game starts.
	function Note(settings, reducedMotion, begin) {
		var asking = !settings.chosen('calm');
		element('flash-note').hidden = !asking;
		if (reducedMotion)
			element('calm-offer').textContent = 'Flashing and flickering light: the calm presentation is on, as this ' +
				'device asks for reduced motion (the Calm setting below turns it off).';

		// The player's answer to the note, then the start.
		function start(calm) {
			if (asking) settings.set('calm', calm || reducedMotion ? 'true' : 'false');
			asking = false;
			begin();
		}

		var tap = function(calm) {
			return function(e) {
				e.stopPropagation();
				e.preventDefault();
				start(calm);
			};
		};
		['pointerdown', 'click'].forEach(function(type) {
			element('start').addEventListener(type, tap(false));
			element('calm-start').addEventListener(type, tap(true));
		});

		return {
			start: start,
			// The note and the start give way to the first game.
			hide: function() { element('start').hidden = true; },
		};
	}

	return {Note: Note};
})();
