// What the page keeps in the browser: its settings and keys (localStorage),
// the recordings of the last games (IndexedDB), and whether the browser
// promised to keep them. Nothing kept is trusted as it comes back: a
// setting or a key is a name and a text, which the program checks as it
// checks a typed one before a game takes it (settings.js, keys_panel.js);
// a game is shown for what it is, and can always be deleted. Every failure
// of the browser's storage is said, and the game goes on without it.

var BraxomelStore = (function() {
	'use strict';

	var kSettingsKey = 'braxomel.settings';
	var kKeysKey = 'braxomel.keys';
	var kDatabase = 'braxomel', kRecordings = 'recordings';
	var kKeptGames = 20;

	// What the browser kept under key, as texts by name: anything else it
	// holds is left out. {} when it has none or cannot say, which is said.
	function readKept(key, what, say) {
		var kept;
		try {
			kept = JSON.parse(localStorage.getItem(key) || '{}');
		} catch (e) {
			say('braxomel: cannot read the kept ' + what + ': ' + e.message);
			return {};
		}
		var texts = {};
		if (!kept || typeof kept !== 'object' || Array.isArray(kept)) return texts;
		Object.keys(kept).forEach(function(name) {
			// Settings kept as true or false by an earlier page are their texts.
			var value = kept[name];
			if (typeof value === 'boolean') value = String(value);
			if (typeof value === 'string' && value) texts[name] = value;
		});
		return texts;
	}

	function writeKept(key, value, what, say) {
		try {
			localStorage.setItem(key, JSON.stringify(value));
		} catch (e) {
			say('braxomel: cannot keep the ' + what + ': ' + e.message);
		}
	}

	// Texts by name, as the settings file gives them ("true", "300",
	// "J, Keypad 4"), only for what the player chose: a default may follow
	// the device.
	function Kept(key, what, say) {
		var texts = readKept(key, what, say);
		return {
			all: function() { return Object.assign({}, texts); },
			// Empty gives the default again.
			set: function(name, value) {
				if (value) texts[name] = value;
				else delete texts[name];
				writeKept(key, texts, what, say);
			},
			forget: function(names) {
				names.forEach(function(name) { delete texts[name]; });
				writeKept(key, texts, what, say);
			},
		};
	}

	function request(r) {
		return new Promise(function(resolve, reject) {
			r.onsuccess = function() { resolve(r.result); };
			r.onerror = function() { reject(r.error); };
		});
	}

	// A kept game as the page shows it: {id, text (the recording, or null
	// when what was kept is none), date (ms since 1970, or null), frames and
	// fps (read from the recording itself)}.
	function Game(kept) {
		var text = typeof kept.text === 'string' ? kept.text : null;
		var end = text && /^end (\d+)$/m.exec(text), fps = text && /^fps (\d+)$/m.exec(text);
		var date = typeof kept.date === 'number' && isFinite(new Date(kept.date).getTime()) ? kept.date : null;
		return {id: kept.id, text: text, date: date, frames: end ? Number(end[1]) : 0, fps: fps ? Number(fps[1]) : 35};
	}

	// The recordings of the last games, the one kept last first.
	function Recordings() {
		var opened = null;
		function database() {
			if (!opened) {
				opened = new Promise(function(resolve, reject) {
					if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
					var r = indexedDB.open(kDatabase, 1);
					r.onupgradeneeded = function() {
						r.result.createObjectStore(kRecordings, {keyPath: 'id', autoIncrement: true});
					};
					r.onsuccess = function() { resolve(r.result); };
					r.onerror = function() { reject(r.error); };
				});
			}
			return opened;
		}
		function store(mode) {
			return database().then(function(db) { return db.transaction(kRecordings, mode).objectStore(kRecordings); });
		}
		// In the order kept, by the keys the store gave them (a clock that
		// was once wrong does not reorder them); a key of another kind, which
		// the page never gives, after them.
		function list() {
			return store('readonly').then(function(s) { return request(s.getAll()); }).then(function(all) {
				var order = function(game) { return typeof game.id === 'number' ? game.id : -1; };
				return all.map(Game).sort(function(a, b) { return order(b) - order(a); });
			});
		}
		return {
			list: list,
			// Keeps a game ({text, date}; a game kept before, as it goes on,
			// under its id), and forgets those kept before the last 20.
			keep: function(game) {
				var kept = {text: game.text, date: game.date};
				if (game.id !== undefined && game.id !== null) kept.id = game.id;
				return store('readwrite').then(function(s) { return request(s.put(kept)); }).then(function(id) {
					game.id = id;
					return list();
				}).then(function(all) {
					var old = all.slice(kKeptGames);
					return Promise.all(old.map(function(g) {
						return store('readwrite').then(function(s) { return request(s.delete(g.id)); });
					}));
				}).then(function() { return game.id; });
			},
			remove: function(id) {
				return store('readwrite').then(function(s) { return request(s.delete(id)); });
			},
		};
	}

	// Asks the browser to keep what the page stored even when it runs short
	// of room; resolves to true when it promised.
	function persist() {
		if (!navigator.storage || !navigator.storage.persist) return Promise.resolve(false);
		return navigator.storage.persisted().then(function(already) {
			return already || navigator.storage.persist();
		});
	}

	return {
		Settings: function(say) { return Kept(kSettingsKey, 'settings', say); },
		Keys: function(say) { return Kept(kKeysKey, 'keys', say); },
		Recordings: Recordings,
		persist: persist,
	};
})();
