#include "config/Records.h"

void Function::SetTrigger(uint32_t code) {
    trigger = code;
    triggerClass = TriggerClass(code);
    subIndex = TriggerSubIndex(code);
    buttonField = TriggerButtonField(code);
}

void Function::SetAction(uint32_t word) {
    action = word;
    fields = DecodeActionWord(word);
}

void Function::SetLinks(uint32_t word) {
    links = word;
    link = DecodeLinkWord(word);
}

void Function::SetTiming(uint32_t word) {
    timing = word;
    delayMs = DecodeDelayMs(word);
}

void Function::StoreKeySets(const uint32_t (&words)[3]) {
    for (int i = 0; i < 3; ++i) {
        params[i] = words[i];
        keySets[i] = DecodeKeySet(words[i]);
        mouseBlocks[i] = MouseBlock{};
    }
}

void Function::StoreMouseBlocks(const uint32_t (&words)[3], uint32_t positionWord) {
    for (int i = 0; i < 3; ++i) {
        params[i] = words[i];
        mouseBlocks[i] = DecodeMouseBlock(words[i]);
        keySets[i] = KeySet{};
    }
    position = positionWord;
    Position p = DecodePositionWord(positionWord);
    positionX = p.x;
    positionY = p.y;
}

void Page::SetWords(const PageWords& w) {
    padIndex = static_cast<int32_t>(w.padIndex);
    const PairSettings pairs[2] = {DecodePairWord(w.pair0), DecodePairWord(w.pair1)};
    for (int i = 0; i < 2; ++i) {
        pairMode[i] = pairs[i].mode;
        pairSpan[i] = pairs[i].span;
        pairDiagonal[i] = pairs[i].diagonal;
    }
    hat8Way = DecodeHat8WayWord(w.hat8Way);
    TwoTimes hold = DecodeTimesWord(w.hold);
    holdTime1 = hold.first;
    holdTime2 = hold.second;
    Thresholds t = DecodeThresholdWord(w.threshold);
    threshold1 = t.first;
    threshold2 = t.second;
    TwoTimes out = DecodeTimesWord(w.timing);
    outputDelay = out.first;
    outputPeriod = out.second;
}

void Profile::SetSettings(const ProfileSettings& s) {
    startPage = s.startPage;
    stickDeadZone = s.inputParams[0];
    rightStickDeadZone = s.inputParams[1];
    zDeadZone = s.inputParams[2];
    axisSaturation = s.inputParams[3];
    multiplier = s.inputParams[4];
    rampStart = s.inputParams[5];
    rampTime = s.inputParams[6];
    profileSoundPath = s.soundPaths[0];
    stepSoundPath = s.soundPaths[1];
    cycleSoundPath = s.soundPaths[2];
    specialSoundPath = s.soundPaths[3];
}

const std::wstring* Profile::SoundPath(int i) const {
    switch (i) {
    case 0: return &profileSoundPath;
    case 1: return &stepSoundPath;
    case 2: return &cycleSoundPath;
    case 3: return &specialSoundPath;
    default: return nullptr;
    }
}

void JoyAssignment::ResetLimits() {
    joyId = kDefaultJoyId;
    deadZone = kDefaultDeadZone;
    saturation = kDefaultSaturation;
    scale = kDefaultScale;
    rotation0 = 0;
    rotation1 = 0;
}
