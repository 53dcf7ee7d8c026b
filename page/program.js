// The program in the page: compiled once as the page loads, and a fresh
// instance of it for each run, given its files and its command line; a
// spare instance that never runs, for what the page asks of the program
// between games; and the questions the page asks it (program/page.cpp).

var BraxomelProgram = (function() {
	'use strict';

	// version: the build's, which the page asks for its files by;
	// say(line): a line of the program's error output.
	function Program(version, say) {
		var wasm = version ? 'braxomel.wasm?v=' + version : 'braxomel.wasm';
		var fetchAndCompile = function() {
			return fetch(wasm).then(function(r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
		};
		var compiled = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch(wasm)).catch(fetchAndCompile) :
			fetchAndCompile();
		var spareModule = null;

		// A fresh instance: a promise of its module. stopped(what): it
		// aborted; output(module, line): a line of its standard output;
		// errors(line), where given, hears its error output in place of say.
		function instantiate(stopped, output, errors) {
			return compiled.then(function(code) {
				var module = {
					print: function(line) { if (output) output(module, line); },
					printErr: errors || say,
					instantiateWasm: function(imports, done) {
						WebAssembly.instantiate(code, imports).then(function(instance) { done(instance, code); });
						return {};
					},
					onAbort: function(what) { if (stopped) stopped(what); },
				};
				return createBraxomel(module);
			});
		}

		return {
			instantiate: instantiate,
			// The instance that never runs: the session's may be gone, or busy.
			spare: function() {
				if (!spareModule) spareModule = instantiate(null, null);
				return spareModule;
			},
		};
	}

	// main with these arguments: a promise of its exit status, however the
	// program ends (it returns, or exits from inside the run).
	function callMain(module, args) {
		var all = ['braxomel'].concat(args);
		var encoder = new TextEncoder();
		var texts = all.map(function(arg) {
			var bytes = encoder.encode(arg);
			var at = module._malloc(bytes.length + 1);
			module.HEAPU8.set(bytes, at);
			module.HEAPU8[at + bytes.length] = 0;
			return at;
		});
		var argv = module._malloc(4 * (all.length + 1));
		texts.concat(0).forEach(function(at, i) { module.HEAP32[(argv >> 2) + i] = at; });
		return new Promise(function(resolve) {
			resolve(module.ccall('main', 'number', ['number', 'number'], [all.length, argv], {async: true}));
		}).catch(function(error) {
			if (error && error.name === 'ExitStatus') return error.status;
			throw error;
		});
	}

	// A question to an instance that is not running (ccall gives only a
	// promise during a run's frame wait): its answer in words.
	function ask(module, name) {
		var args = Array.prototype.slice.call(arguments, 2);
		return module.ccall(name, 'string', args.map(function() { return 'string'; }), args);
	}

	// The settings file of a run, each [name, value] taken as the settings
	// file's reader takes it, in order: {text, refused: [[name, value, why]]}.
	function settingsFile(module, settings) {
		ask(module, 'braxomel_settings_begin');
		var refused = [];
		settings.forEach(function(setting) {
			var why = ask(module, 'braxomel_settings_add', setting[0], setting[1]);
			if (why) refused.push([setting[0], setting[1], why]);
		});
		return {text: ask(module, 'braxomel_settings_text'), refused: refused};
	}

	return {Program: Program, callMain: callMain, ask: ask, settingsFile: settingsFile};
})();
