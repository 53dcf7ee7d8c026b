// The panel that makes a clip of a game (clip.js): the format (a format
// this browser cannot encode is offered with the reason it cannot, and the
// GIF always works), the quality, the progress with the time left and a
// Cancel that leaves nothing behind; then Share, where the system's share
// sheet takes files, and Download.

var BraxomelClipPanel = (function() {
	'use strict';

	var element = function(id) { return document.getElementById(id); };
	var kFormats = ['mp4', 'webm', 'gif'];

	function seconds(s) {
		s = Math.max(0, Math.round(s));
		return (s >= 60 ? Math.floor(s / 60) + ' min ' : '') + s % 60 + ' s';
	}

	// program: BraxomelProgram.Program(); version: the build's; api: the
	// page's window.braxomel, whose clip says how the last one went;
	// say(line): the page's log; shown(open): the panel opened or closed
	// (the game behind it has lost the keys meanwhile).
	function Panel(program, version, api, say, shown) {
		var box = element('clip'), make = element('clip-make'), cancel = element('clip-cancel');
		var progress = element('clip-progress'), state = element('clip-state'), share = element('clip-share');
		var download = element('clip-download'), quality = element('clip-quality');
		var job = null, making = null, file = null, url = null;
		// state: closed, open, making, made, cancelled or failed; offered:
		// the formats' checks are done; the clip made: its name, type, size
		// and how long it took (s).
		api.clip = {state: 'closed', offered: false, name: null, type: null, size: 0, seconds: 0};

		function radio(format) { return box.querySelector('input[name="clip-format"][value="' + format + '"]'); }
		function format() { return box.querySelector('input[name="clip-format"]:checked').value; }

		// Lets go of the clip made: its address, its file.
		function forget() {
			if (url) URL.revokeObjectURL(url);
			url = file = null;
			download.hidden = share.hidden = true;
			download.removeAttribute('href');
		}

		function set(what, text) {
			api.clip.state = what;
			state.textContent = text;
			var busy = what === 'making';
			make.disabled = busy;
			quality.disabled = busy;
			kFormats.forEach(function(f) { radio(f).disabled = busy || !!radio(f).dataset.why; });
			progress.hidden = !busy;
			cancel.textContent = busy ? 'Cancel' : 'Close';
		}

		// Which formats this browser can make, at the quality chosen.
		function offer() {
			return BraxomelClip.settings(program, 35).then(function(all) {
				return Promise.all(['mp4', 'webm'].map(function(f) { return BraxomelClipVideo.supported(all, f, quality.value); }));
			}).then(function(answers) {
				['mp4', 'webm'].forEach(function(f, i) {
					var why = typeof answers[i] === 'string' ? answers[i] : '';
					radio(f).dataset.why = why;
					element('clip-why-' + f).textContent = why ? '(' + why + ')' : '';
				});
				if (radio(format()).dataset.why) radio(kFormats.filter(function(f) { return !radio(f).dataset.why; })[0]).checked = true;
				if (api.clip.state !== 'making') set(api.clip.state, state.textContent);
				api.clip.offered = true;
			});
		}

		function start() {
			forget();
			var begun = performance.now();
			progress.value = 0;
			set('making', 'Starting\u2026');
			making = BraxomelClip.make(program, version, Object.assign({format: format(), quality: quality.value}, job),
				function(frame, frames) {
					progress.max = frames || 1;
					progress.value = frame;
					var left = frames ? (performance.now() - begun) / frame * (frames - frame) / 1000 : 0;
					state.textContent = 'Frame ' + frame + (frames ? ' of ' + frames + ', about ' + seconds(left) + ' left' : '');
				});
			var mine = making;
			mine.done.then(function(made) {
				if (making !== mine) return;
				making = null;
				if (!made) {
					set('cancelled', 'Cancelled: nothing was kept.');
					return;
				}
				file = made;
				url = URL.createObjectURL(file);
				download.href = url;
				download.download = file.name;
				download.hidden = false;
				share.hidden = !(navigator.canShare && navigator.canShare({files: [file]}));
				Object.assign(api.clip, {name: file.name, type: file.type, size: file.size,
					seconds: (performance.now() - begun) / 1000});
				set('made', file.name + ', ' + Math.round(file.size / 1024) + ' KiB, in ' + seconds(api.clip.seconds) + '.');
			}, function(error) {
				if (making !== mine) return;
				making = null;
				say('braxomel: cannot make the clip: ' + error.message);
				set('failed', 'Cannot make the clip: ' + error.message);
			});
		}

		function close() {
			if (making) {
				making.cancel();
				return;
			}
			forget();
			api.clip.state = 'closed';
			if (box.open) box.close();
			shown(false);
		}

		make.addEventListener('click', start);
		cancel.addEventListener('click', close);
		quality.addEventListener('change', offer);
		// Esc: as Cancel, then as Close.
		box.addEventListener('cancel', function(e) {
			e.preventDefault();
			close();
		});
		share.addEventListener('click', function() {
			navigator.share({files: [file], title: 'BRAXOMEL: ' + file.name}).catch(function(error) {
				if (error.name !== 'AbortError') say('braxomel: cannot share the clip: ' + error.message);
			});
		});

		// Opens the panel for a game: {text (its recording) or link (its
		// link's fragment), when (ms it was played, or null), to (the frame
		// the clip ends at, or null: the game's end), what (the range in words)}.
		function open(game) {
			if (making) return;
			forget();
			job = game;
			api.clip.offered = false;
			element('clip-what').textContent = game.what;
			set('open', '');
			if (!box.open) box.showModal();
			shown(true);
			make.focus();
			offer().catch(function(error) { say('braxomel: cannot ask the program for the clip\'s settings: ' + error.message); });
		}

		return {
			// A kept game's (kept.js): its last 30 s.
			ofKept: function(text, when, what) {
				open({text: text, when: when, to: null, what: 'The last 30 s of the game of ' + what + '.'});
			},
			// The run r's: while a recording is watched, the 30 s up to the
			// frame shown; otherwise the last 30 s of the session's recording
			// (text), as far as it goes.
			ofRun: function(r, text) {
				var w = r.display && r.display.watch, script = r.script;
				if (w && w.on && script && (script.bytes || script.link)) {
					open({text: script.bytes ? new TextDecoder().decode(script.bytes) : null, link: script.link || null,
						when: null, to: w.frame, what: 'The 30 s up to ' + BraxomelViewer.clock(w.frame, r.display.fps) + '.'});
				} else if (text) {
					open({text: text, when: Date.now(), to: null, what: 'The last 30 s of this game.'});
				}
			},
		};
	}

	return {Panel: Panel};
})();
