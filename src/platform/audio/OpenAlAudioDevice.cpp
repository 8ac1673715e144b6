/*
 * Maps voice ids to OpenAL sources and clips to buffers, both held in Context. The constructor
 * opens the device, creates a context on it and makes that current, which the later OpenAL calls
 * depend on. play() uploads a clip at its first use, and other voices then share the buffer. An
 * unknown voice id resolves to source 0, which the methods treat as nothing to do.
 */
#include "platform/audio/OpenAlAudioDevice.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <stdexcept>

namespace stuntline {

namespace {
struct DeviceCloser {
  void operator()(ALCdevice* d) const { alcCloseDevice(d); }
};
struct ContextCloser {
  void operator()(ALCcontext* c) const {
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(c);
  }
};
// One OpenAL object name (buffer or source), deleted with the matching call.
struct AlBuffer {
  ALuint id = 0;
  std::shared_ptr<const AudioClip> clip;  // kept alive: buffers are looked up by clip
  explicit AlBuffer(std::shared_ptr<const AudioClip> c) : clip(std::move(c)) { alGenBuffers(1, &id); }
  ~AlBuffer() { alDeleteBuffers(1, &id); }
  AlBuffer(const AlBuffer&) = delete;
  AlBuffer& operator=(const AlBuffer&) = delete;
};
struct AlSource {
  ALuint id = 0;
  AlSource() { alGenSources(1, &id); }
  ~AlSource() {
    alSourceStop(id);
    alDeleteSources(1, &id);
  }
  AlSource(const AlSource&) = delete;
  AlSource& operator=(const AlSource&) = delete;
};
}  // namespace

struct OpenAlAudioDevice::Context {
  std::unique_ptr<ALCdevice, DeviceCloser> device;
  // Members are destroyed in reverse order, so the context goes before the device it was created
  // on, also when the constructor throws halfway.
  std::unique_ptr<ALCcontext, ContextCloser> context;
  // Sources are declared after buffers so they are deleted first.
  std::map<const AudioClip*, std::unique_ptr<AlBuffer>> buffers;
  std::map<VoiceId, std::unique_ptr<AlSource>> sources;
  VoiceId next = 1;

  ALuint source(VoiceId v) const {
    auto it = sources.find(v);
    return it == sources.end() ? 0 : it->second->id;
  }
  ALuint buffer(const std::shared_ptr<const AudioClip>& clip) {
    // Entries stay until the device object is destroyed, so each played clip remains in memory,
    // and changing its samples after the first play has no effect on the sound.
    auto& slot = buffers[clip.get()];
    if (!slot) {
      slot = std::make_unique<AlBuffer>(clip);
      const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
      alBufferData(slot->id, format, clip->samples.data(),
                   static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    }
    return slot->id;
  }
};

OpenAlAudioDevice::OpenAlAudioDevice() : al_(std::make_unique<Context>()) {
  al_->device.reset(alcOpenDevice(nullptr));
  if (!al_->device) throw std::runtime_error("no OpenAL output device could be opened");
  al_->context.reset(alcCreateContext(al_->device.get(), nullptr));
  if (!al_->context || !alcMakeContextCurrent(al_->context.get()))
    throw std::runtime_error("the OpenAL output device gave no context");
  alDistanceModel(AL_NONE);
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  // Sources go first because OpenAL refuses to delete a buffer still attached to one; both need
  // the context, which is destroyed afterwards with al_.
  al_->sources.clear();
  al_->buffers.clear();
}

VoiceId OpenAlAudioDevice::openVoice(std::string) {
  // Ids start at 1 and are not reused, which leaves 0 free to mean no voice.
  const VoiceId id = al_->next++;
  al_->sources[id] = std::make_unique<AlSource>();
  // A source placed relative to the listener, with its position left at the origin, stays at the
  // listener's ears.
  alSourcei(al_->sources[id]->id, AL_SOURCE_RELATIVE, AL_TRUE);
  return id;
}

void OpenAlAudioDevice::closeVoice(VoiceId voice) { al_->sources.erase(voice); }

void OpenAlAudioDevice::play(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop) {
  const ALuint s = al_->source(voice);
  if (!s || !clip || clip->samples.empty()) return;
  // OpenAL does not let a playing source change its buffer, so it is stopped first; this also
  // makes a repeated play() start from the beginning.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(al_->buffer(clip)));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(s);
}

void OpenAlAudioDevice::stop(VoiceId voice) {
  if (const ALuint s = al_->source(voice)) alSourceStop(s);
}

void OpenAlAudioDevice::setPitch(VoiceId voice, float pitch) {
  // OpenAL rejects a pitch of zero or below; the quietest it takes is a very slow one.
  if (const ALuint s = al_->source(voice)) alSourcef(s, AL_PITCH, std::max(pitch, 0.01f));
}

void OpenAlAudioDevice::setGain(VoiceId voice, float gain) {
  // Keeps the gain within 0 to 1, so 1.5 plays at 1 and a negative value is silent.
  if (const ALuint s = al_->source(voice)) alSourcef(s, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenAlAudioDevice::setLooping(VoiceId voice, bool loop) {
  if (const ALuint s = al_->source(voice)) alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool OpenAlAudioDevice::playing(VoiceId voice) const {
  const ALuint s = al_->source(voice);
  if (!s) return false;
  ALint state = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  // A clip that runs out leaves this state by itself, so the answer becomes false without a call
  // to stop().
  return state == AL_PLAYING;
}

}  // namespace stuntline
