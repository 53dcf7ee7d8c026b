// The address's bench=1: BM_PlayFrame32x32's frame, run here as natively:
// a run to warm up, then nine runs, each on a fresh machine; the median of
// the nine, shown and kept in window.braxomel.bench.

var BraxomelBench = (function() {
	'use strict';

	// frames: a run's frames; bar: BraxomelBar; done(result).
	function run(program, frames, bar, done) {
		var times = [];
		bar.state('Measuring one play frame, ' + frames + ' frames at a time...');
		program.instantiate(null, null).then(function(module) {
			var step = function(i) {
				return module.ccall('braxomel_bench_play_frame', 'number', ['number'], [frames], {async: true}).then(function(micros) {
					if (i > 0) times.push(micros);
					return i < 9 ? step(i + 1) : null;
				});
			};
			return step(0);
		}).then(function() {
			var sorted = times.slice().sort(function(a, b) { return a - b; });
			done({frameMicros: sorted[4], runs: times, frames: frames});
			var text = 'One play frame of the 32 x 32 well (BM_PlayFrame32x32): ' + sorted[4].toFixed(1) +
				' \u00b5s, the median of 9 runs of ' + frames + ' frames (' + navigator.userAgent + ')';
			bar.state(text);
			bar.say(text);
		}, function(error) {
			bar.say('braxomel: the measurement failed: ' + error);
		});
	}

	return {run: run};
})();
