#include "engine/RunProfile.h"

#include "frame/ElapsedMs.h"
#include "log/EngineLog.h"

namespace {

// Class values in class-list order: six axes, two sliders, two pairs, four hats.
constexpr uint32_t kAxisClasses[8] = {trigger::kAxisX,  trigger::kAxisY,  trigger::kAxisZ,   trigger::kAxisRx,
                                      trigger::kAxisRy, trigger::kAxisRz, trigger::kSlider0, trigger::kSlider1};
constexpr uint32_t kDirectionClasses[6] = {trigger::kPair0, trigger::kPair1, trigger::kHat0,
                                           trigger::kHat1,  trigger::kHat2,  trigger::kHat3};

}  // namespace

RunProfile::RunProfile(EngineHost* owner) : owner(owner), worker(this) {
    elements.reserve(112);
    deferred.reserve(kDeferredReserve);
    for (uint32_t sub = trigger::kPositive; sub <= trigger::kNegative; ++sub)
        for (int c = 0; c < 8; ++c) Add(kAxisClasses[c] | sub, kListX + c);
    for (uint32_t sub = trigger::kUp; sub <= trigger::kUpLeft; ++sub)
        for (int c = 0; c < 6; ++c) Add(kDirectionClasses[c] | sub, kListPair0 + c);
    for (uint32_t n = 1; n <= 24; ++n) Add(n * 0x10000u, kButtonList);
    for (uint32_t n = 1; n <= 24; ++n) Add(n * 0x1000000u, kButtonList);
}

RunProfile::~RunProfile() {
    Stop();
    EntryLock guard(*this);
    elements.clear();
}

void RunProfile::Add(uint32_t code, int list) {
    elements.push_back(std::make_unique<ElementTrigger>(this, code));
    classLists[list].push_back(elements.back().get());
}

ElementTrigger* RunProfile::Find(uint32_t code) const {
    for (const auto& e : elements)
        if (e->code == code) return e.get();
    return nullptr;
}

bool RunProfile::Start() {
    EntryLock guard(*this);
    if (!padMap.OpenForWriting()) return false;
    workerSleeps = workerResumed = activatedAsleep = false;
    if (!worker.Start(kEnginePeriodMs)) {
        padMap.CloseMap();
        return false;
    }
    running = true;
    return true;
}

void RunProfile::Stop() {
    EntryLock guard(*this);
    padMap.CloseMap();
    if (running) {
        running = false;
        UnlockGuard unlocked(lock);
        worker.Stop(BaseThread::kNoTimeout);
    } else {
        profile = nullptr;
        armed = false;
        lastTick = 0;
    }
}

void RunProfile::SetPadsDisabled(bool disabled) {
    EntryLock guard(*this);
    padMap.SetDisabled(disabled);
}

// ---- Activation -----------------------------------------------------------

bool RunProfile::Load(Profile* p) {
    EntryLock guard(*this);
    if (!p || p->pages.empty()) return false;
    if (armed) DisarmLocked();
    profile = p;
    SelectStartPages();
    for (size_t i = 0; i < p->pages.size(); ++i) {
        Page* page = p->pages[i].get();
        for (const auto& f : page->functions)
            for (const auto& e : elements)
                if (e->code == f->trigger && e->Bind(static_cast<int>(i), page, f.get()))
                    RegisterModifiers(static_cast<int>(i), *f, *e);
    }
    running = true;
    armed = true;
    // The first tick counts from now, not from the counter's zero.
    lastTick = clock();
    activatedAsleep = true;
    WakeIfTicking();
    return true;
}

void RunProfile::Rearm() {
    // Taken although events and ticks are ignored while unarmed: it also
    // keeps this apart from a tick that is about to test `armed`.
    EntryLock guard(*this);
    if (!profile || profile->pages.empty() || armed) return;
    SelectStartPages();
    for (size_t i = 0; i < profile->pages.size(); ++i) {
        for (const auto& f : profile->pages[i]->functions)
            for (const auto& e : elements)
                if (e->code == f->trigger) {
                    e->Relayout(static_cast<int>(i));
                    RegisterModifiers(static_cast<int>(i), *f, *e);
                }
    }
    armed = true;
    lastTick = clock();
    activatedAsleep = true;
    WakeIfTicking();
}

void RunProfile::ReleaseAll() {
    EntryLock guard(*this);
    if (!profile || profile->pages.empty() || !armed) return;
    releasing = true;
    for (const auto& e : elements) e->ReleaseAllGroups();
    releasing = false;
    deferred.clear();
    armed = false;
}

void RunProfile::Disarm() {
    EntryLock guard(*this);
    DisarmLocked();
}

void RunProfile::DisarmLocked() {
    releasing = true;
    for (const auto& e : elements) e->Clear();
    releasing = false;
    deferred.clear();
    // The bindings are gone, and the profile may be destroyed next: a later
    // Rearm must find nothing to re-arm.
    profile = nullptr;
    armed = false;
}

int32_t RunProfile::SelectStartPages() {
    if (!profile) return -1;
    int32_t start = 0;
    for (size_t i = 0; i < profile->pages.size(); ++i)
        if (profile->pages[i]->name == profile->startPage) {
            start = static_cast<int32_t>(i);
            break;
        }
    if (!profile->pages.empty()) owner->NotifyPage(profile, profile->pages[static_cast<size_t>(start)].get());
    int32_t padPage[4] = {-1, -1, -1, -1};
    for (size_t k = 0; k < profile->pages.size(); ++k) {
        const int32_t pad = profile->pages[k]->padIndex;
        if (pad >= 0 && pad <= 3) padPage[pad] = static_cast<int32_t>(k);
    }
    for (const auto& e : elements) e->StartPages(start, padPage);
    groupPage[0] = profile->pages.empty() ? nullptr : profile->pages[static_cast<size_t>(start)].get();
    for (int k = 0; k < 4; ++k)
        groupPage[k + 1] = padPage[k] >= 0 ? profile->pages[static_cast<size_t>(padPage[k])].get() : nullptr;
    owner->NotifyGroupPages(profile, groupPage);
    return start;
}

void RunProfile::RegisterModifiers(int page, const Function& f, ElementTrigger& e) {
    const uint32_t select = f.fields.modifierSelect;
    const uint32_t codes[2] = {f.link.modifier1Code, f.link.modifier2Code};
    for (int k = 0; k < 2; ++k) {
        if (!(select & (1u << k))) continue;
        if (codes[k] == TriggerButtonField(e.code)) continue;
        for (const auto& m : elements)
            if (m->code == codes[k]) m->AddDependent(page, &e);
    }
}

void RunProfile::SwitchPage(int32_t joyId, int32_t page, ElementTrigger* except) {
    ++entrySwitches;
    for (const auto& e : elements) {
        if (e.get() == except) continue;
        if (e->Busy()) deferred.push_back({Deferred::kPage, e.get(), joyId, page, 0});
        else e->ActivatePage(joyId, page);
    }
    if (profile && page >= 0 && static_cast<size_t>(page) < profile->pages.size()) {
        Page* record = profile->pages[static_cast<size_t>(page)].get();
        // A switch is one line however fast it is toggled; the log's run cap bounds the rest.
        EngineLog(L"page name=\"%s\" profile=\"%s\" joystick=%d element=0x%08x", record->name.c_str(),
                  profile->name.c_str(), static_cast<int>(joyId), except ? static_cast<unsigned>(except->code) : 0u);
        owner->NotifyPage(profile, record);
        if (joyId >= -1 && joyId <= 3) {
            // A pad without a page of its own moves the shared group.
            const int group = joyId >= 0 && groupPage[joyId + 1] ? joyId + 1 : 0;
            groupPage[group] = record;
            owner->NotifyGroupPages(profile, groupPage);
        }
    }
}

void RunProfile::PressElement(int32_t joyId, uint32_t code, int32_t state, int32_t value) {
    // While everything is let go the target is released in the same pass;
    // a release from an ending special would run its on-release output, and
    // that output's special could press it again.
    if (releasing) return;
    for (const auto& e : elements) {
        if (e->code != code) continue;
        if (!e->Busy()) e->OnButtonState(joyId, state, value);
        // Presses and releases must arrive; a held update is only a refresh,
        // and deferring it would let two specials answer each other for ever.
        else if (state != 3) deferred.push_back({Deferred::kButton, e.get(), joyId, state, value});
    }
}

void RunProfile::SetModifierHeld(ElementTrigger& e, int32_t joyId, uint32_t code, bool held) {
    if (e.Busy()) deferred.push_back({Deferred::kModifier, &e, joyId, static_cast<int32_t>(code), held ? 1 : 0});
    else e.SetModifierHeld(joyId, code, held);
}

void RunProfile::DeliverPending() {
    delivering = true;
    int delivered = 0;
    // In order of arrival; an element's calls stay in order because all of
    // them wait while it is busy.
    for (size_t i = 0; i < deferred.size();) {
        if (deferred[i].target->Busy()) {
            ++i;
            continue;
        }
        if (++delivered > kMaxDeliveries) {
            deferred.clear();
            break;
        }
        const Deferred d = deferred[i];
        deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(i));
        switch (d.kind) {
            case Deferred::kButton: d.target->OnButtonState(d.joyId, d.a, d.b); break;
            case Deferred::kPage: d.target->ActivatePage(d.joyId, d.a); break;
            case Deferred::kModifier: d.target->SetModifierHeld(d.joyId, static_cast<uint32_t>(d.a), d.b != 0); break;
        }
        i = 0;  // the call may have freed or queued others
    }
    delivering = false;
}

// ---- Engine thread ----------------------------------------------------------

void RunProfile::OnTimer() {
    EntryLock guard(*this);
    if (Processing()) Tick();
}

uint32_t RunProfile::ThreadWaitMs() {
    LockGuard guard(lock);
    workerSleeps = running && !AnyTicking();
    // From here on only a function made active can give the worker work.
    activatedAsleep = false;
    if (workerSleeps) return BaseThread::kNoTimeout;
    if (!workerResumed) return kEnginePeriodMs;
    workerResumed = false;
    const uint32_t since = ElapsedMs(clock(), lastTick);
    return since >= kEnginePeriodMs ? 0 : kEnginePeriodMs - since;
}

bool RunProfile::AnyTicking() const {
    if (!Processing()) return false;
    for (const auto& e : elements)
        if (e->Ticking()) return true;
    return false;
}

void RunProfile::WakeIfTicking() {
    // Stop clears `running` under this lock before it stops the worker, so
    // no wake reaches a worker whose handles are being closed.
    // The walk over every element runs only after a function was made active
    // since the worker fell asleep: an event that activates nothing (an axis
    // bound to nothing jittering) costs a flag test.
    if (!workerSleeps || !running || !activatedAsleep) return;
    activatedAsleep = false;
    if (!AnyTicking()) return;
    workerSleeps = false;
    workerResumed = true;
    lastTick = clock();
    worker.Wake();
}

void RunProfile::Tick() {
    const uint32_t now = clock();
    const uint32_t elapsed = ElapsedMs(now, lastTick);
    lastTick = now;
    for (const auto& e : elements) e->Tick(elapsed);
}
