// The configuration store under random sequences of the operations the
// configuration exports perform, against a plain model of the lists. After
// every step the store must hold what the model holds, in order, with every
// owner pointer right and no binding left pointing at a removed profile
// (the sanitizers report a use of one).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "config/ConfigStore.h"

namespace {
// Applies one random operation per round to a store that lives on between rounds and to a model
// made of plain vectors, then compares the two in full. Step draws names from a short list so that
// lookups, repeats and removals often meet, and takes the expected result of each call from the
// model. Check then walks both sides together. Model bindings refer to profiles by an id that is
// unique within the model, not by pointer or position, so they stay right when profiles shift or
// go. Store and model are replaced together.
struct ModelPage {
    std::wstring name;
    std::vector<uint32_t> triggers;
};
struct ModelProfile {
    int id;
    std::wstring name;
    std::vector<ModelPage> pages;
};
struct ModelBinding {
    std::wstring device;
    int profileId;  // -1 once its profile is gone
};
struct Model {
    // Rises with each added profile and isn't lowered by a removal, so the id in an old binding
    // can't match a later profile that takes the same name.
    int nextId = 0;
    std::vector<ModelProfile> profiles;
    std::vector<ModelBinding> bindings;
    // A count is enough, since Step adds assignments without arguments and expects the default
    // joyId in the ones it looks up.
    size_t assignments = 0;

    int FindProfile(const std::wstring& name) const {
        for (size_t i = 0; i < profiles.size(); ++i)
            if (profiles[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // Turns a binding's id into the profile's present position, which moves down when an earlier
    // profile is erased. Ids start at 0, so a detached binding's -1 matches nothing.
    int IndexOfId(int id) const {
        for (size_t i = 0; i < profiles.size(); ++i)
            if (profiles[i].id == id) return static_cast<int>(i);
        return -1;
    }
};

// The empty name, the other case and the trailing space are distinct here, so a store that trimmed
// or folded names would find a profile the model doesn't have.
const wchar_t* const kNames[] = {L"", L"a", L"b", L"A", L"a ", L"main"};
// With so few codes a page soon holds one of them several times, which gives the occurrence lookup
// more than a first match to find.
const uint32_t kTriggers[] = {0x10000, 0x30000, 0xC011, 0xC012, 0xD213, 0, 0xFFFFFFFF};
const wchar_t* const kDevices[] = {L"\\Device\\HarddiskVolume1\\a.exe", L"\\Device\\HarddiskVolume1\\b.exe", L""};

template <size_t N, class T>
T Pick(FuzzRng& rng, T const (&from)[N]) {
    return from[rng() % N];
}

// Counts are compared before elements at each level. A mismatch ends the run there, so the
// indexing that follows can't pass the end of the shorter side.
void Check(const ConfigStore& store, const Model& model) {
    FUZZ_EXPECT(store.profiles.size() == model.profiles.size(), "store: profile count", store.profiles.size());
    for (size_t i = 0; i < model.profiles.size(); ++i) {
        const Profile& p = *store.profiles[i];
        const ModelProfile& m = model.profiles[i];
        FUZZ_EXPECT(p.name == m.name && p.config == &store, "store: profile in order, owned", i);
        FUZZ_EXPECT(store.IndexOf(&p) == static_cast<int>(i), "store: index of a profile", i);
        // The name comes from the model itself, so its lookup can't give -1 and the cast can't
        // wrap.
        FUZZ_EXPECT(store.FindProfile(m.name) == store.profiles[static_cast<size_t>(model.FindProfile(m.name))].get(),
                    "store: first profile of a name", i);
        FUZZ_EXPECT(p.pages.size() == m.pages.size(), "store: page count", i);
        for (size_t j = 0; j < m.pages.size(); ++j) {
            const Page& page = *p.pages[j];
            // Step adds pages without looking for the name first, so names may repeat in a profile
            // and pages are matched by position.
            FUZZ_EXPECT(page.name == m.pages[j].name && page.profile == &p, "store: page in order, owned", j);
            FUZZ_EXPECT(page.functions.size() == m.pages[j].triggers.size(), "store: function count", j);
            for (size_t k = 0; k < page.functions.size(); ++k)
                FUZZ_EXPECT(page.functions[k]->trigger == m.pages[j].triggers[k] && page.functions[k]->page == &page,
                            "store: function in order, owned", k);
        }
    }
    FUZZ_EXPECT(store.processBindings.size() == model.bindings.size(), "store: binding count",
                store.processBindings.size());
    for (size_t i = 0; i < model.bindings.size(); ++i) {
        const ProcessBinding& b = *store.processBindings[i];
        // The expected pointer is worked out again from the id each time. With profiles 0, 1 and 2
        // and the first removed, a binding to id 2 expects the profile now at position 1, and one
        // that was bound to id 0 expects null.
        const int at = model.IndexOfId(model.bindings[i].profileId);
        const Profile* expected = at < 0 ? nullptr : store.profiles[static_cast<size_t>(at)].get();
        FUZZ_EXPECT(b.devicePath == model.bindings[i].device && b.config == &store, "store: binding in order", i);
        FUZZ_EXPECT(b.profile == expected, "store: binding's profile", i);
        // Read through it: a dangling pointer is a sanitizer error here.
        if (b.profile) FUZZ_EXPECT(b.profile->config == &store, "store: binding's profile alive", i);
    }
    FUZZ_EXPECT(store.joyAssignments.size() == model.assignments, "store: assignment count", model.assignments);
}

void Step(FuzzRng& rng, ConfigStore& store, Model& model) {
    const std::wstring name = Pick(rng, kNames), other = Pick(rng, kNames);
    const int pi = model.FindProfile(name);
    Profile* profile = store.FindProfile(name);
    // Both lookups describe the state before the operation. The cases that remove profiles use pi
    // only on the model, which still has the entry, and don't touch the profile pointer again.
    FUZZ_EXPECT((profile != nullptr) == (pi >= 0), "store: finds what the model has", pi);
    // Adding a profile or a page has two of the fourteen values and work on functions three,
    // against one for removing a profile or a page, so content can build up.
    switch (rng() % 14) {
    case 0: case 1:
        // The add export refuses a name that exists.
        if (pi < 0) {
            store.AddProfileRecord(name, ProfileSettings{other, {1, 2, 3, 4, 5, 6, 7}, {L"", L"", L"", L""}});
            model.profiles.push_back({model.nextId++, name, {}});
        }
        break;
    case 2: {
        const bool removed = store.RemoveProfileRecord(name);
        FUZZ_EXPECT(removed == (pi >= 0), "store: profile removal", pi);
        if (pi >= 0) {
            // This has to come before the erase, because the id is read from the entry at pi. The
            // bindings themselves stay, and the store is expected to keep them with a null
            // profile.
            for (ModelBinding& b : model.bindings)
                if (b.profileId == model.profiles[static_cast<size_t>(pi)].id) b.profileId = -1;
            model.profiles.erase(model.profiles.begin() + pi);
        }
        break;
    }
    case 3:
        // A clear comes about once in 56 steps (1/14 times 1/4), which leaves room for longer
        // sequences between clears.
        if (rng() % 4 == 0) {
            store.ClearProfiles();
            for (ModelBinding& b : model.bindings) b.profileId = -1;
            model.profiles.clear();
        }
        break;
    case 4: case 5:
        if (profile) {
            // Braced values are evaluated from left to right, so the seven draws keep a fixed
            // order and a seed gives the same words whatever the compiler.
            store.AddPageRecord(*profile, other, PageWords{RandomWord(rng), RandomWord(rng), RandomWord(rng),
                                                           RandomWord(rng), RandomWord(rng), RandomWord(rng),
                                                           RandomWord(rng)});
            model.profiles[static_cast<size_t>(pi)].pages.push_back({other, {}});
        }
        break;
    case 6:
        if (profile) {
            std::vector<ModelPage>& pages = model.profiles[static_cast<size_t>(pi)].pages;
            // Ends at pages.size() when no page has the name, which must go with a false return.
            // Only the first page of a repeated name is removed.
            size_t at = 0;
            while (at < pages.size() && pages[at].name != other) ++at;
            FUZZ_EXPECT(store.RemovePageRecord(*profile, other) == (at < pages.size()), "store: page removal", at);
            if (at < pages.size()) pages.erase(pages.begin() + static_cast<long>(at));
        }
        break;
    case 7:
        if (profile && rng() % 3 == 0) {
            store.ClearPages(*profile);
            model.profiles[static_cast<size_t>(pi)].pages.clear();
        }
        break;
    case 8: case 9: case 10: {
        // A missing profile and a missing page both give null here, and mp stays null in the same
        // two cases.
        Page* page = store.FindPage(name, other);
        ModelPage* mp = nullptr;
        if (pi >= 0)
            for (ModelPage& p : model.profiles[static_cast<size_t>(pi)].pages)
                if (p.name == other) {
                    // Points into the vector's storage, so it holds only as long as this case
                    // neither adds nor removes a page.
                    mp = &p;
                    break;
                }
        FUZZ_EXPECT((page != nullptr) == (mp != nullptr), "store: finds the first page of a name", pi);
        if (!page) break;
        const uint32_t code = Pick(rng, kTriggers);
        // Runs from -2 to 4 and counts from 0, which covers negative values, expected to match
        // nothing, as well as values past the last match.
        const int32_t occurrence = static_cast<int32_t>(rng() % 7) - 2;
        // The model's answer: the position of the occurrence-th function with that trigger.
        long expected = -1;
        // The && lets seen rise only on a matching trigger, after the comparison. With triggers A,
        // B, A and occurrence 1, k = 0 compares 0 and raises seen to 1, k = 1 is passed over, and
        // k = 2 compares 1 and sets expected to 2.
        for (int32_t seen = 0, k = 0; occurrence >= 0 && k < static_cast<int32_t>(mp->triggers.size()); ++k)
            if (mp->triggers[static_cast<size_t>(k)] == code && seen++ == occurrence) {
                expected = k;
                break;
            }
        const Function* found = store.FindFunction(*page, code, occurrence);
        FUZZ_EXPECT(found == (expected < 0 ? nullptr : page->functions[static_cast<size_t>(expected)].get()),
                    "store: occurrence lookup", static_cast<uint32_t>(occurrence));
        FUZZ_EXPECT(store.FunctionsWithTrigger(*page, code).size() ==
                        static_cast<size_t>(std::count(mp->triggers.begin(), mp->triggers.end(), code)),
                    "store: functions with a trigger", code);
        // Half the draws add a function, a quarter try to remove one and a twelfth clear the page;
        // the rest leave it as it is.
        const unsigned what = rng() % 4;
        if (what < 2) {
            const uint32_t params[3] = {RandomWord(rng), RandomWord(rng), RandomWord(rng)};
            store.AddFunctionRecord(*page, FunctionWords{code, RandomWord(rng), RandomWord(rng),
                                                         {params[0], params[1], params[2]}, RandomWord(rng),
                                                         RandomWord(rng), RandomWord(rng)});
            mp->triggers.push_back(code);
        } else if (what == 2) {
            FUZZ_EXPECT(store.RemoveFunctionRecord(*page, code, occurrence) == (expected >= 0),
                        "store: function removal", static_cast<uint32_t>(occurrence));
            if (expected >= 0) mp->triggers.erase(mp->triggers.begin() + expected);
        } else if (rng() % 3 == 0) {
            store.ClearFunctions(*page);
            mp->triggers.clear();
        }
        break;
    }
    case 11: {
        const std::wstring device = Pick(rng, kDevices);
        // No lookup of the path comes first, so one device can gain several bindings, and the
        // lookup and removal in the next case must then take the first.
        const ProcessBinding* b = store.AddBindingRecord(device, L"C:\\x.exe", other, name, RandomWord(rng));
        FUZZ_EXPECT((b != nullptr) == (pi >= 0), "store: binding needs a profile", pi);
        if (b) model.bindings.push_back({device, model.profiles[static_cast<size_t>(pi)].id});
        break;
    }
    case 12: {
        const std::wstring device = Pick(rng, kDevices);
        size_t at = 0;
        while (at < model.bindings.size() && model.bindings[at].device != device) ++at;
        // Checked before the removal, since the expected pointer is read from position at, which
        // the removal would change.
        FUZZ_EXPECT(store.FindBinding(device) ==
                        (at < model.bindings.size() ? store.processBindings[at].get() : nullptr),
                    "store: first binding of a path", at);
        FUZZ_EXPECT(store.RemoveBindingRecord(device) == (at < model.bindings.size()), "store: binding removal", at);
        if (at < model.bindings.size()) model.bindings.erase(model.bindings.begin() + static_cast<long>(at));
        if (rng() % 8 == 0) {
            store.ClearBindings();
            model.bindings.clear();
        }
        break;
    }
    default: {
        if (rng() % 2) {
            store.AddJoyAssignment();
            ++model.assignments;
        } else if (rng() % 4 == 0) {
            store.ClearJoyAssignments();
            model.assignments = 0;
        }
        // Half the time this is -1 to 4, around the ends of a short list. Otherwise it is any
        // word, and words from 0x80000000 up become negative indexes.
        const int32_t index = rng() % 2 ? static_cast<int32_t>(rng() % 6) - 1 : static_cast<int32_t>(RandomWord(rng));
        const bool inRange = index >= 0 && static_cast<size_t>(index) < model.assignments;
        const JoyAssignment* a = store.JoyAssignmentAt(index);
        FUZZ_EXPECT((a != nullptr) == inRange, "store: assignment index", static_cast<uint32_t>(index));
        if (a) FUZZ_EXPECT(a->config == &store && a->joyId == JoyAssignment::kDefaultJoyId, "store: assignment", index);
        break;
    }
    }
}
}  // namespace

void FuzzConfigStoreRound(FuzzRng& rng) {
    // A fresh store now and then, so sequences start over from empty.
    static std::unique_ptr<ConfigStore> store;
    // Store and model outlast the call, so a failure depends on earlier rounds and repeating it
    // takes the whole run from its seed.
    static Model model;
    if (!store || rng() % 64 == 0) {
        store = std::make_unique<ConfigStore>();
        // The model must start over with the store, or its leftover entries would fail the next
        // comparison.
        model = Model{};
    }
    Step(rng, *store, model);
    Check(*store, model);
}
