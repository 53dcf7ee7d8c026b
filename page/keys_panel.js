// The keys panel: each control's keys and pad buttons, written as the
// settings file's key_ lines give them ("J, Keypad 4", "pad:a"), kept in
// the browser (BraxomelStore.Keys). The program that never runs
// (spare(): main.js) says what it makes of each line, as the settings file
// would, so the panel keeps only lines the program takes; a game reads
// them from the settings file the page writes for it, from its start.

var BraxomelKeys = (function() {
	'use strict';

	var ask = BraxomelProgram.ask;

	// box: the panel's element (a <details>, filled when first opened);
	// keys: the store; spare(): a promise of the program's module.
	function Panel(box, keys, spare) {
		var rows = box.querySelector('.binding-rows');
		var note = box.querySelector('.binding-note');
		var built = null;

		// Why the player's names for action cannot be kept ('' when they
		// can): every kept line first, the new one last, as the settings
		// file takes them.
		function check(module, action, value) {
			if (!value) return '';
			var names = keys.all();
			delete names[action];
			ask(module, 'braxomel_settings_begin');
			Object.keys(names).forEach(function(a) { ask(module, 'braxomel_settings_add', 'key_' + a, names[a]); });
			return ask(module, 'braxomel_settings_add', 'key_' + action, value);
		}

		function row(module, action, defaults) {
			var label = document.createElement('label');
			var name = document.createElement('span');
			var input = document.createElement('input');
			var why = document.createElement('span');
			name.className = 'binding-action';
			name.textContent = action.replace('_', ' ');
			input.name = 'key_' + action;
			input.placeholder = defaults;
			input.value = keys.all()[action] || '';
			input.spellcheck = false;
			input.autocomplete = 'off';
			why.className = 'binding-why';
			why.setAttribute('role', 'alert');
			input.addEventListener('change', function() {
				var value = input.value.trim();
				var refused = check(module, action, value);
				why.textContent = refused;
				input.setAttribute('aria-invalid', refused ? 'true' : 'false');
				if (refused) return;
				keys.set(action, value);
				input.value = value;
				note.textContent = value ? 'Kept: ' + action.replace('_', ' ') + ' is ' + value + ', from the next game on.' :
					'Kept: ' + action.replace('_', ' ') + ' has its default keys again, from the next game on.';
			});
			label.appendChild(name);
			label.appendChild(input);
			label.appendChild(why);
			return label;
		}

		function build() {
			if (built) return built;
			built = spare().then(function(module) {
				ask(module, 'braxomel_default_keys').split('\n').forEach(function(line) {
					var equals = line.indexOf('=');
					if (equals > 0) rows.appendChild(row(module, line.slice(0, equals), line.slice(equals + 1)));
				});
				box.classList.add('ready');
			});
			return built;
		}

		box.addEventListener('toggle', function() { if (box.open) build(); });
	}

	return {Panel: Panel};
})();
