// A clip's video: the pictures the program hands over (port/export/
// i_export_web.cpp says how), encoded by the browser's WebCodecs with the
// program's settings (braxomel_clip_settings) and put into an MP4 or a
// WebM by npm's mediabunny, which the page fetches only now, the first
// clip's muxer kept by the worker for the next.

var BraxomelClipVideo = (function() {
	'use strict';

	var kTypes = {mp4: 'video/mp4', webm: 'video/webm'};
	var kCodecs = {mp4: 'avc', webm: 'vp9'};  // the muxer's names of them
	var kNames = {mp4: 'H.264', webm: 'VP9'};
	var kQueue = 4;  // frames the encoder may hold before the program waits for it
	var muxer = null;

	function settingsOf(all, format, quality) {
		return all.clips.filter(function(c) { return c.format === format && c.quality === quality; })[0];
	}

	function config(all, c) {
		var options = {codec: c.codec, width: c.width, height: c.height, framerate: all.fps, latencyMode: 'quality',
			bitrateMode: c.bitrateMode, bitrate: c.bitrate};
		if (c.format === 'mp4') options.avc = {format: 'avc'};  // the MP4 keeps the parameter sets apart
		return options;
	}

	// The encoder's configuration for the format and the quality, as the
	// browser takes it: a quantizer it refuses gives way to the bitrate. A
	// promise of it, or of a reason in words when the browser has no such
	// encoder.
	function supported(all, format, quality) {
		var name = 'This browser has no ' + kNames[format] + ' encoder (WebCodecs)';
		if (typeof VideoEncoder === 'undefined' || typeof VideoFrame === 'undefined') return Promise.resolve(name);
		var c = settingsOf(all, format, quality);
		var wanted = config(all, c);
		var ask = function(options) {
			return VideoEncoder.isConfigSupported(options).then(function(answer) { return answer.supported ? options : null; },
				function() { return null; });
		};
		return ask(wanted).then(function(options) {
			if (options || wanted.bitrateMode !== 'quantizer') return options;
			return ask(Object.assign({}, wanted, {bitrateMode: 'variable'}));
		}).then(function(options) {
			return options || name + ' for ' + c.width + ' \u00d7 ' + c.height;
		});
	}

	function loadMuxer(version) {
		if (!muxer) {
			muxer = import('./mediabunny.js' + (version ? '?v=' + version : '')).catch(function(error) {
				muxer = null;  // fetched again next time: the network may be back
				throw new Error('cannot load the clips\' muxer: ' + error.message);
			});
		}
		return muxer;
	}

	// Hands the browser a turn (a task of its own, which a hidden tab does
	// not hold back as it does timers): the progress shows.
	function turn() {
		return new Promise(function(resolve) {
			var channel = new MessageChannel();
			channel.port1.onmessage = function() { resolve(); };
			channel.port2.postMessage(0);
		});
	}

	// An encoder for a clip: all, the settings at the clip's rate; version,
	// the build's (the muxer's address). A promise of {frame(number,
	// picture), end() (a promise of the Blob), drop()}.
	function Video(all, format, quality, version) {
		var c = settingsOf(all, format, quality);
		var failure = null, muxing = Promise.resolve(), output = null, encoder = null;
		var fail = function(error) { failure = failure || error; };
		return Promise.all([supported(all, format, quality), loadMuxer(version)]).then(function(got) {
			var options = got[0], mb = got[1];
			if (typeof options === 'string') throw new Error(options);
			var target = new mb.BufferTarget();
			output = new mb.Output({target: target, format: format === 'mp4' ? new mb.Mp4OutputFormat({fastStart: 'in-memory'}) :
				new mb.WebMOutputFormat()});
			var source = new mb.EncodedVideoPacketSource(kCodecs[format]);
			output.addVideoTrack(source, {frameRate: all.fps});
			encoder = new VideoEncoder({
				output: function(chunk, meta) {
					muxing = muxing.then(function() { return source.add(mb.EncodedPacket.fromEncodedChunk(chunk), meta); }).catch(fail);
				},
				error: fail,
			});
			encoder.configure(options);
			var quantizer = options.bitrateMode === 'quantizer' ? c.quantizer : null;
			// The program waits while the encoder is behind.
			var dequeued = function() {
				return new Promise(function(resolve) {
					if ('ondequeue' in encoder) encoder.addEventListener('dequeue', resolve, {once: true});
					else setTimeout(resolve, 1);
				});
			};
			var drain = function() {
				if (failure) return failure;
				return encoder.encodeQueueSize > kQueue ? dequeued().then(drain) : true;
			};
			return output.start().then(function() {
				return {
					// Frame number (from 1): its picture, width x height RGBA,
					// copied before the answer.
					frame: function(number, picture) {
						if (failure) return failure;
						var frame = new VideoFrame(picture, {format: 'RGBA', codedWidth: c.width, codedHeight: c.height,
							timestamp: Math.round((number - 1) * 1e6 / all.fps), duration: Math.round(1e6 / all.fps)});
						var encode = {keyFrame: (number - 1) % all.keyFrameInterval === 0};
						if (quantizer !== null) encode[kCodecs[format]] = {quantizer: quantizer};
						try {
							encoder.encode(frame, encode);
						} finally {
							frame.close();
						}
						return drain();
					},
					end: function() {
						return encoder.flush().then(function() { return muxing; }).then(function() {
							if (failure) throw failure;
							source.close();
							return output.finalize();
						}).then(function() { return new Blob([target.buffer], {type: kTypes[format]}); });
					},
					drop: function() {
						if (encoder.state !== 'closed') encoder.close();
						if (output.state !== 'finalized' && output.state !== 'canceled') output.cancel().catch(function() {});
					},
				};
			});
		});
	}

	return {Video: Video, supported: supported, turn: turn};
})();
