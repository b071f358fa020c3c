#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/HostWords.h"
#include "config/TriggerCode.h"

class ConfigStore;
struct Profile;
struct Page;

// Plain owned data. Lists own their records: destroying a record destroys
// everything it holds. Packed words are kept as given next to the fields
// decoded from them when they were stored.

// The raw words of one function as a host passes them.
struct FunctionWords {
    uint32_t trigger;
    uint32_t action;
    uint32_t links;
    uint32_t params[3];
    uint32_t position;
    uint32_t launchCode;
    uint32_t timing;
};

struct Function {
    Page* page = nullptr;
    TriggerCode trigger = 0;
    uint32_t action = 0;
    uint32_t links = 0;
    uint32_t params[3] = {};  // kept only for key and mouse kinds
    uint32_t position = 0;    // meaningful for the mouse kind only
    uint32_t launchCode = 0;
    uint32_t timing = 0;

    // Decoded from `trigger`.
    uint32_t triggerClass = 0;
    uint32_t subIndex = 0;
    uint32_t buttonField = 0;  // in place: n * 0x10000
    // Decoded from `action`, `links`, `timing`.
    ActionFields fields{};
    LinkFields link{};
    uint16_t delayMs = 0;
    // Decoded parameters: the key sets for the key kind, the mouse blocks
    // and the position for the mouse kind; the other view stays zero.
    KeySet keySets[3] = {};
    MouseBlock mouseBlocks[3] = {};
    int32_t positionX = -1;
    int32_t positionY = -1;

    void SetTrigger(uint32_t code);
    void SetAction(uint32_t word);
    void SetLinks(uint32_t word);
    void SetTiming(uint32_t word);
    void StoreKeySets(const uint32_t (&words)[3]);
    void StoreMouseBlocks(const uint32_t (&words)[3], uint32_t positionWord);
};

// The seven words a page is made from, in the order of the exports.
struct PageWords {
    uint32_t padIndex;
    uint32_t pair0;
    uint32_t pair1;
    uint32_t hat8Way;
    uint32_t hold;
    uint32_t threshold;
    uint32_t timing;
};

struct Page {
    Profile* profile = nullptr;
    std::wstring name;
    int32_t padIndex = -1;  // -1 none, 0..3 a pad; other values act as -1
    uint8_t hat8Way = 0;
    int32_t pairMode[2] = {PairOff, PairOff};
    int32_t pairSpan[2] = {};
    int32_t pairDiagonal[2] = {};
    uint16_t holdTime1 = 0;
    uint16_t holdTime2 = 0;
    int32_t threshold1 = 0;
    int32_t threshold2 = 0;
    uint16_t outputDelay = 0;
    uint16_t outputPeriod = 0;
    std::vector<std::unique_ptr<Function>> functions;

    // Recomputes every setting from the words.
    void SetWords(const PageWords& words);
};

// What a host gives for a profile besides its name.
struct ProfileSettings {
    std::wstring startPage;
    int32_t inputParams[7];  // stick, right stick, Z dead zones, saturation, multiplier, ramp start, ramp time
    std::wstring soundPaths[4];  // profile, step, cycle, special
};

struct Profile {
    ConfigStore* config = nullptr;
    std::wstring name;
    std::wstring startPage;
    int32_t stickDeadZone = 0;
    int32_t rightStickDeadZone = 0;
    int32_t zDeadZone = 0;
    int32_t axisSaturation = 0;
    int32_t multiplier = 0;
    int32_t rampStart = 0;
    int32_t rampTime = 0;
    std::wstring profileSoundPath;
    std::wstring stepSoundPath;
    std::wstring cycleSoundPath;
    std::wstring specialSoundPath;
    std::vector<std::unique_ptr<Page>> pages;

    void SetSettings(const ProfileSettings& settings);
    // The four sound paths in the order of the sound images.
    const std::wstring* SoundPath(int i) const;
};

struct ProcessBinding {
    ConfigStore* config = nullptr;
    Profile* profile = nullptr;  // null once its profile is removed
    std::wstring devicePath;     // key, compared with the foreground path
    std::wstring programPath;    // as the host passed it
    std::wstring displayName;
    uint32_t launchCode = 0;
};

struct InputRemap {
    TriggerCode logicalCode = 0;
    TriggerCode sourceCode = 0;
};

struct PairSource {
    TriggerCode pair = 0;  // trigger::kPair0 or kPair1
    TriggerCode xSource = 0;
    TriggerCode ySource = 0;
};

struct JoyAssignment {
    static constexpr int32_t kDefaultJoyId = -1;
    static constexpr int32_t kDefaultDeadZone = 1;
    static constexpr int32_t kDefaultSaturation = 99;
    static constexpr int32_t kDefaultScale = 100;

    ConfigStore* config = nullptr;
    int32_t joyId = kDefaultJoyId;
    int32_t deadZone = kDefaultDeadZone;
    int32_t saturation = kDefaultSaturation;
    int32_t scale = kDefaultScale;
    int32_t rotation0 = 0;
    int32_t rotation1 = 0;
    std::wstring productName;
    std::wstring productGuid;
    uint8_t attached = 0;
    uint8_t isXInput = 0;
    std::vector<std::unique_ptr<InputRemap>> remaps;
    std::vector<std::unique_ptr<PairSource>> pairSources;

    // The six limit values back to their defaults; the lists stay.
    void ResetLimits();
};
