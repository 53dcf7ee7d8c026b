// The bar under the picture: the page's buttons (fullscreen, the
// session's recording, its link, its clip, playing again; the touch keys' Esc sits
// there too, away from the thumbs), and the status beside them, where a run
// that could not go on says why in the program's words; and the log of
// everything the program and the page said, below.

var BraxomelBar = (function() {
	'use strict';

	var element = function(id) { return document.getElementById(id); };

	// api: the page's window.braxomel, whose messages it fills.
	function Bar(api) {
		var since = 0;  // the messages of the run now start here

		function say(text) {
			api.messages.push(text);
			element('messages').textContent += text + '\n';
		}

		function state(text) { element('state').textContent = text; }

		return {
			say: say,
			state: state,
			// A run starts: what is said from here on is its own.
			started: function(text) {
				since = api.messages.length;
				element('state').classList.remove('failed');
				element('again').hidden = true;
				element('save-recording').disabled = element('share').disabled = element('clip-open').disabled = true;
				state(text);
			},
			// The session has a recording to save and share (or has none).
			recorded: function(has) {
				element('save-recording').disabled = element('share').disabled = element('clip-open').disabled = !has;
			},
			// The run has ended: the program's last word, where it did not end
			// the game, stands beside the picture, and Play again comes.
			ended: function(status) {
				var said = api.messages.slice(since).filter(function(line) { return /^braxomel: /.test(line); });
				var why = said.length ? said[said.length - 1].replace(/^braxomel: /, '') : '';
				state(status === 0 ? 'The game has ended.' : why ? why + ' (exit status ' + status + ')' :
					'The program has ended with exit status ' + status + '.');
				element('state').classList.toggle('failed', status !== 0);
				element('again').hidden = false;
			},
			// What the buttons do: {fullscreen, saveRecording, share, clip, again}.
			listen: function(actions) {
				element('fullscreen').addEventListener('click', actions.fullscreen);
				element('save-recording').addEventListener('click', actions.saveRecording);
				element('share').addEventListener('click', actions.share);
				element('clip-open').addEventListener('click', actions.clip);
				element('again').addEventListener('click', actions.again);
			},
			// Fullscreen on or off: the picture's stage alone.
			toggleFullscreen: function() {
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
			},
		};
	}

	return {Bar: Bar};
})();
