// The show's tone generator in the audio worklet: the terminal edition's
// tone renderer (tone_synth.wasm, instantiated here from the bytes the page
// passes), fed the tone changes the show's time base stamped with their
// tick numbers. Tick 0 sounds at `startFrame`; tick T at startFrame +
// ceil(T x 2048 / 1193180 x 48000), the renderer's own sample clock, so a
// change that arrives before its sample is heard exactly on it. The node
// ends with its show: once the show's close has sounded (or the page says
// stop), process() returns false and the browser lets the node go.
'use strict';

const kRenderQuantum = 128;
const kTickSamplesNumerator = 4915200;  // 48000 x 2048 / gcd, per tick
const kTickSamplesDenominator = 59659;

function tickStartSample(tick) {
  return Math.ceil(tick * kTickSamplesNumerator / kTickSamplesDenominator);
}

// The renderer asks nothing of its host; whatever the C runtime's start-up
// imports anyway is answered with 0.
function stubImports(module) {
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    imports[name] = imports[name] || {};
    imports[name][field] = () => 0;
  }
  return imports;
}

class VelquaToneProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.synthBytes);
    this.synth = new WebAssembly.Instance(module, stubImports(module)).exports;
    this.synth._initialize();  // the C runtime's start-up: static storage, the heap
    this.handle = this.synth.synth_new();
    this.startFrame = -1;  // not started: silence
    this.endFrame = -1;    // the first frame after the show's close, once it is known
    this.stopped = false;
    this.recording = options.processorOptions.record ? [] : null;
    this.leads = [];        // frames between each change's arrival and its sample
    this.lateChanges = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'start') {
      this.startFrame = currentFrame + message.delayFrames;
    } else if (message.type === 'changes') {
      for (const [tick, hz] of message.changes) {
        this.note(tick);
        this.synth.synth_change(this.handle, tick, hz);
      }
    } else if (message.type === 'close') {
      this.note(message.tick);
      this.synth.synth_close(this.handle, message.tick);
      this.endFrame = this.startFrame + tickStartSample(message.tick);
    } else if (message.type === 'stop') {
      this.stopped = true;
    }
  }

  // How far ahead of its sample a change came, in frames (negative: late).
  note(tick) {
    const lead = this.startFrame + tickStartSample(tick) - currentFrame;
    this.leads.push(lead);
    if (lead < 0) this.lateChanges++;
  }

  // What the node heard and played, for the page, as it ends.
  end() {
    this.stopped = true;
    this.port.postMessage({
      type: 'ended', leads: this.leads, lateChanges: this.lateChanges,
      startFrame: this.startFrame, endFrame: this.endFrame, lastFrame: currentFrame, sampleRate,
      samples: this.recording ? Float32Array.from(this.recording.flat()) : null,
    });
    return false;
  }

  process(inputs, outputs) {
    if (this.stopped) return false;
    const out = outputs[0][0];
    if (this.startFrame < 0 || currentFrame + kRenderQuantum <= this.startFrame) {
      return true;  // silence before tick 0
    }
    // The quantum after the one the close fell in: the step to silence has
    // sounded, and nothing more will.
    if (this.endFrame >= 0 && currentFrame >= this.endFrame + kRenderQuantum) return this.end();
    const skip = Math.max(0, this.startFrame - currentFrame);
    const count = kRenderQuantum - skip;
    const pointer = this.synth.synth_render(this.handle, count);
    const samples = new Float32Array(this.synth.memory.buffer, pointer, count);
    out.set(samples, skip);
    if (this.recording) this.recording.push(Array.from(samples));
    return true;
  }
}

registerProcessor('velqua-tone', VelquaToneProcessor);
