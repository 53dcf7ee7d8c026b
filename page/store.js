// What the page keeps in the browser: its settings and keys (localStorage),
// the recordings of the last games (IndexedDB), and whether the browser
// promised to keep them. main.js shows them; every failure of the browser's
// storage is said, and the game goes on without it.

var BraxomelStore = (function() {
	'use strict';

	var kSettingsKey = 'braxomel.settings';
	var kKeysKey = 'braxomel.keys';
	var kDatabase = 'braxomel', kRecordings = 'recordings';
	var kKeptGames = 20;

	// What the browser kept under key (an object), or {} when it has none or
	// cannot say, which is said.
	function readKept(key, what, say) {
		try {
			return JSON.parse(localStorage.getItem(key) || '{}') || {};
		} catch (e) {
			say('braxomel: cannot read the kept ' + what + ': ' + e.message);
			return {};
		}
	}

	function writeKept(key, value, what, say) {
		try {
			localStorage.setItem(key, JSON.stringify(value));
		} catch (e) {
			say('braxomel: cannot keep the ' + what + ': ' + e.message);
		}
	}

	// Settings by name, each with its default; what the browser kept wins
	// over the default, and the address over both, for that visit only.
	// A setting is a boolean; the store does not care what it means. Only
	// what the player chose is kept: a default may follow the device.
	function Settings(defaults, params, say) {
		var kept = readKept(kSettingsKey, 'settings', say);
		var values = {}, chosen = {};
		Object.keys(defaults).forEach(function(name) {
			if (typeof kept[name] === typeof defaults[name]) chosen[name] = kept[name];
			values[name] = name in chosen ? chosen[name] : defaults[name];
		});
		var visit = {};
		Object.keys(defaults).forEach(function(name) {
			if (params.get(name) === '1') visit[name] = true;
			else if (params.get(name) === '0') visit[name] = false;
		});
		return {
			// The value in force: the address's, else the kept one.
			get: function(name) { return name in visit ? visit[name] : values[name]; },
			overridden: function(name) { return name in visit; },
			// Whether the player chose it (here or on a visit before).
			chosen: function(name) { return name in chosen; },
			set: function(name, value) {
				values[name] = chosen[name] = value;
				delete visit[name];
				writeKept(kSettingsKey, chosen, 'settings', say);
			},
		};
	}

	// The keys panel's bindings: each control's names as a settings line
	// gives them ("J, Keypad 4"), only for the controls the player changed.
	function Keys(say) {
		var kept = readKept(kKeysKey, 'keys', say);
		var names = {};
		Object.keys(kept).forEach(function(action) {
			if (typeof kept[action] === 'string' && kept[action]) names[action] = kept[action];
		});
		return {
			all: function() { return Object.assign({}, names); },
			// Empty names give the control its default keys again.
			set: function(action, value) {
				if (value) names[action] = value;
				else delete names[action];
				writeKept(kKeysKey, names, 'keys', say);
			},
		};
	}

	function request(r) {
		return new Promise(function(resolve, reject) {
			r.onsuccess = function() { resolve(r.result); };
			r.onerror = function() { reject(r.error); };
		});
	}

	// The recordings of the last games: {id, date (ms since 1970), frames,
	// fps, text}, the newest first.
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
		function list() {
			return store('readonly').then(function(s) { return request(s.getAll()); }).then(function(all) {
				return all.sort(function(a, b) { return b.date - a.date || b.id - a.id; });
			});
		}
		return {
			list: list,
			// Keeps a game (a new one, or one kept before under its id, as it
			// goes on), and forgets the oldest beyond the last 20.
			keep: function(game) {
				return store('readwrite').then(function(s) { return request(s.put(game)); }).then(function(id) {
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

	return {Settings: Settings, Keys: Keys, Recordings: Recordings, persist: persist};
})();
