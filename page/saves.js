// What the page saves for the player, as downloads: F12's pictures, which
// the program saves as F12 saves them (its own PNG, named by the time of
// day), and the recordings of the session and of the kept games, named by
// their time. Another kind of file the page makes (a clip, say) is saved
// through download() too.

var BraxomelSaves = (function() {
	'use strict';

	function two(n) { return String(n).padStart(2, '0'); }

	// The local time as the window's screenshots name it: YYYYMMDD-HHMMSS.
	function stamp(ms) {
		var d = new Date(ms);
		return '' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
			two(d.getMinutes()) + two(d.getSeconds());
	}

	function download(name, blob) {
		var link = document.createElement('a');
		link.href = URL.createObjectURL(blob);
		link.download = name;
		document.body.appendChild(link);
		link.click();
		link.remove();
		setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
	}

	// A recording's name by when it was played (ms since 1970, or null when
	// that is not known).
	function recordingName(when) { return when === null ? 'braxomel.txt' : 'braxomel-' + stamp(when) + '.txt'; }

	return {
		download: download,
		recordingName: recordingName,
		recording: function(text, when) { download(recordingName(when), new Blob([text], {type: 'text/plain'})); },
		// The picture F12 saved at path in the program's file system: the
		// download takes its name, and the file goes.
		picture: function(module, path) {
			var bytes = module.FS.readFile(path);
			module.FS.unlink(path);
			download(path.slice(path.lastIndexOf('/') + 1), new Blob([bytes], {type: 'image/png'}));
		},
		// F12 once the run has ended: the program saves the last picture it
		// showed, as F12 does (and names it on standard output: picture()).
		lastPicture: function(module) { module._braxomel_page_screenshot(); },
	};
})();
