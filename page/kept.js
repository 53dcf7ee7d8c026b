// The kept games: the last 20 the player played in this browser, listed
// with Watch, Download, Share, Make a clip and Delete. A game is kept when it ends, and
// as far as it went when the tab is hidden; one that comes back from the
// browser unreadable is listed as such, for Delete.

var BraxomelKept = (function() {
	'use strict';

	var element = function(id) { return document.getElementById(id); };

	function length(game) {
		var seconds = Math.round(game.frames / game.fps);
		return (seconds >= 60 ? Math.floor(seconds / 60) + ' min ' : '') + seconds % 60 + ' s';
	}

	// store: BraxomelStore.Recordings(); hooks: watch(name, text),
	// share(text), clip(text, date, what) (what: the game in words),
	// say(line), listed() (the list was drawn).
	function Kept(store, hooks) {
		function fileName(game) { return BraxomelSaves.recordingName(game.date); }

		function item(game) {
			var li = document.createElement('li');
			li.dataset.id = game.id;
			var what = document.createElement('span');
			what.className = 'what';
			what.textContent = game.text === null ? 'A game kept here that cannot be read' :
				(game.date === null ? 'A game' : new Date(game.date).toLocaleString()) + ', ' + length(game);
			li.appendChild(what);
			var action = function(label, name, act) {
				var b = document.createElement('button');
				b.type = 'button';
				b.textContent = label;
				b.dataset.action = name;
				b.setAttribute('aria-label', label + ' the game of ' + what.textContent);
				b.addEventListener('click', act);
				li.appendChild(b);
			};
			if (game.text !== null) {
				action('Watch', 'watch', function() { hooks.watch(fileName(game), game.text); });
				action('Download', 'download', function() { BraxomelSaves.recording(game.text, game.date); });
				action('Share', 'share', function() { hooks.share(game.text); });
				action('Make a clip', 'clip', function() { hooks.clip(game.text, game.date, what.textContent); });
			}
			action('Delete', 'delete', function() {
				store.remove(game.id).then(show, function(error) { hooks.say('braxomel: cannot delete the game: ' + error.message); });
			});
			return li;
		}

		function show() {
			return store.list().then(function(games) {
				var list = element('recordings');
				list.textContent = '';
				games.forEach(function(game) { list.appendChild(item(game)); });
				hooks.listed();
			}, function(error) {
				hooks.say('braxomel: cannot read the kept games: ' + error.message);
			});
		}

		return {
			show: show,
			// Keeps the game of run r as far as its recording goes (text),
			// under the one kept for it before.
			keep: function(r, text) {
				if (text === null || !/^\d+ /m.test(text)) return;
				var game = {id: r.keptId, text: text, date: Date.now()};
				store.keep(game).then(function(id) {
					r.keptId = id;
					return show();
				}).catch(function(error) { hooks.say('braxomel: cannot keep the game: ' + error.message); });
			},
		};
	}

	return {Kept: Kept};
})();
