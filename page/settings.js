// The page's settings: a few of the program's, offered in a panel made
// from the program's own table of options (braxomel_setting_form: its
// words, its form, its range, its default), each value checked by the
// program as the settings file's reader checks it, kept in the browser,
// and written into the settings file of each run.

var BraxomelSettings = (function() {
	'use strict';

	// The settings the page offers, in the order it shows them.
	var kOffered = ['calm', 'square_pixels', 'auto_pause', 'screenshot_size', 'repeat_delay_ms', 'repeat_rate'];

	// A setting's name as words: "square_pixels" is "Square pixels".
	function words(name) {
		var text = name.replace(/^--/, '').replace(/[_-]/g, ' ');
		return text.charAt(0).toUpperCase() + text.slice(1);
	}

	// box: the panel's element; kept: what the browser keeps of them
	// (BraxomelStore.Settings); params: the address's, which win for the
	// visit (a flag as 1 or 0); byDevice: defaults of the device's own
	// ({calm: 'true'} where it asks for less motion); spare(): a promise of
	// the program that never runs; changed(name, value): a game going on
	// hears of it; say(line).
	function Settings(box, kept, params, byDevice, spare, changed, say) {
		var forms = {};  // by name, as the program describes them, once the panel is made
		var visit = {};
		kOffered.forEach(function(name) {
			if (!params.has(name)) return;
			var given = params.get(name);
			visit[name] = given === '1' ? 'true' : given === '0' ? 'false' : given;
		});

		// The value in force, as the settings file writes it; null for the
		// program's own default.
		function get(name) {
			if (name in visit) return visit[name];
			var chosen = kept.all();
			return name in chosen ? chosen[name] : name in byDevice ? byDevice[name] : null;
		}

		// Why the program refuses value for name; '' when it takes it.
		function check(module, name, value) {
			BraxomelProgram.ask(module, 'braxomel_settings_begin');
			return BraxomelProgram.ask(module, 'braxomel_settings_add', name, value);
		}

		function set(name, value) {
			kept.set(name, value);
			delete visit[name];
			changed(name, value);
		}

		// A flag is a check box that says what its option does (checked:
		// "--no-auto-pause", auto_pause false); a choice a list; a number a
		// field with its range.
		function control(form, value) {
			var input;
			if (form.form === 'choice') {
				input = document.createElement('select');
				form.choices.forEach(function(choice) {
					var option = document.createElement('option');
					option.value = option.textContent = choice;
					input.appendChild(option);
				});
				input.value = value;
			} else {
				input = document.createElement('input');
				input.type = form.form === 'flag' ? 'checkbox' : form.form === 'number' ? 'number' : 'text';
				if (form.form === 'flag') input.checked = (value === 'true') === form.means;
				if (form.form === 'number') {
					input.min = form.low;
					input.max = form.high;
					input.step = 1;
					input.value = value;
				}
			}
			input.name = form.name;
			return input;
		}

		function valueOf(form, input) {
			return form.form === 'flag' ? String(input.checked === form.means) : input.value.trim();
		}

		function row(module, form) {
			var label = document.createElement('label'), name = document.createElement('span');
			var help = document.createElement('span'), why = document.createElement('span');
			var flag = form.form === 'flag';
			var input = control(form, get(form.name) || form.default);
			name.className = 'setting-name';
			name.textContent = words(flag && !form.means ? form.option : form.name);
			help.className = 'setting-help';
			help.textContent = form.help + (form.name in visit ? ' (the address says so for this visit)' : '');
			why.className = 'setting-why';
			why.setAttribute('role', 'alert');
			input.addEventListener('change', function() {
				var value = valueOf(form, input);
				var refused = check(module, form.name, value);
				why.textContent = refused;
				input.setAttribute('aria-invalid', refused ? 'true' : 'false');
				if (!refused) set(form.name, value);
			});
			label.className = flag ? 'setting flag' : 'setting';
			[input, name, help, why].forEach(function(part) { label.appendChild(part); });
			return label;
		}

		// What was kept, read as the program reads a setting typed: one it
		// refuses is said and forgotten.
		function forgetRefused(module) {
			var chosen = kept.all();
			Object.keys(chosen).forEach(function(name) {
				var why = kOffered.indexOf(name) < 0 ? 'the page has no such setting' : check(module, name, chosen[name]);
				if (!why) return;
				say('braxomel: the kept setting ' + name + ' is forgotten: ' + why);
				kept.set(name, '');
			});
		}

		return {
			get: get,
			// Chosen by the player (here, or on a visit before), or given by the address.
			chosen: function(name) { return name in kept.all() || name in visit; },
			set: function(name, value) {
				set(name, value);
				var input = box.querySelector('[name="' + name + '"]');
				if (input && forms[name]) input.checked = (value === 'true') === forms[name].means;
			},
			// The settings a run's file is to have: [name, value], the
			// program's default left out.
			forRun: function() {
				return kOffered.filter(function(name) { return get(name) !== null; }).map(function(name) {
					return [name, get(name)];
				});
			},
			// Forgets a setting the program refused (said already).
			forget: function(name) {
				kept.set(name, '');
				delete visit[name];
			},
			// The panel, made once the program can describe its settings.
			show: function() {
				return spare().then(function(module) {
					forgetRefused(module);
					kOffered.forEach(function(name) {
						forms[name] = JSON.parse(BraxomelProgram.ask(module, 'braxomel_setting_form', name));
						box.appendChild(row(module, forms[name]));
					});
				});
			},
		};
	}

	return {Settings: Settings};
})();
