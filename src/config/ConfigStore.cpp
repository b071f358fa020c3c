#include "config/ConfigStore.h"

#include <algorithm>

Profile* ConfigStore::FindProfile(const std::wstring& name) const {
    for (const auto& p : profiles)
        if (p->name == name) return p.get();
    return nullptr;
}

Profile& ConfigStore::AddProfileRecord(const std::wstring& name, const ProfileSettings& settings) {
    auto profile = std::make_unique<Profile>();
    profile->config = this;
    profile->name = name;
    profile->SetSettings(settings);
    profiles.push_back(std::move(profile));
    return *profiles.back();
}

bool ConfigStore::RemoveProfileRecord(const std::wstring& name) {
    auto it = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p->name == name; });
    if (it == profiles.end()) return false;
    for (auto& b : processBindings)
        if (b->profile == it->get()) b->profile = nullptr;
    profiles.erase(it);
    return true;
}

void ConfigStore::ClearProfiles() {
    for (auto& b : processBindings) b->profile = nullptr;
    profiles.clear();
}

int ConfigStore::IndexOf(const Profile* profile) const {
    for (size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].get() == profile) return static_cast<int>(i);
    return -1;
}

Page* ConfigStore::FindPage(const std::wstring& profileName, const std::wstring& pageName) const {
    Profile* profile = FindProfile(profileName);
    if (!profile) return nullptr;
    for (const auto& page : profile->pages)
        if (page->name == pageName) return page.get();
    return nullptr;
}

Page& ConfigStore::AddPageRecord(Profile& profile, const std::wstring& name, const PageWords& words) {
    auto page = std::make_unique<Page>();
    page->profile = &profile;
    page->name = name;
    page->SetWords(words);
    profile.pages.push_back(std::move(page));
    return *profile.pages.back();
}

bool ConfigStore::RemovePageRecord(Profile& profile, const std::wstring& name) {
    auto& pages = profile.pages;
    auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p->name == name; });
    if (it == pages.end()) return false;
    pages.erase(it);
    return true;
}

void ConfigStore::ClearPages(Profile& profile) { profile.pages.clear(); }

Function& ConfigStore::AddFunctionRecord(Page& page, const FunctionWords& w) {
    auto f = std::make_unique<Function>();
    f->page = &page;
    f->SetTrigger(w.trigger);
    f->SetAction(w.action);
    f->SetLinks(w.links);
    f->SetTiming(w.timing);
    f->launchCode = w.launchCode;
    // Parameters mean something only to the key and mouse kinds.
    if (f->fields.kind == KindKeys) f->StoreKeySets(w.params);
    else if (f->fields.kind == KindMouse) f->StoreMouseBlocks(w.params, w.position);
    page.functions.push_back(std::move(f));
    return *page.functions.back();
}

std::vector<Function*> ConfigStore::FunctionsWithTrigger(const Page& page, TriggerCode code) const {
    std::vector<Function*> found;
    for (const auto& f : page.functions)
        if (f->trigger == code) found.push_back(f.get());
    return found;
}

Function* ConfigStore::FindFunction(const Page& page, TriggerCode code, int32_t occurrence) const {
    if (occurrence < 0) return nullptr;
    int32_t seen = 0;
    for (const auto& f : page.functions) {
        if (f->trigger != code) continue;
        if (seen == occurrence) return f.get();
        ++seen;
    }
    return nullptr;
}

bool ConfigStore::RemoveFunctionRecord(Page& page, TriggerCode code, int32_t occurrence) {
    Function* target = FindFunction(page, code, occurrence);
    if (!target) return false;
    auto& list = page.functions;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& f) { return f.get() == target; }));
    return true;
}

void ConfigStore::ClearFunctions(Page& page) { page.functions.clear(); }

ProcessBinding* ConfigStore::FindBinding(const std::wstring& devicePath) const {
    for (const auto& b : processBindings)
        if (b->devicePath == devicePath) return b.get();
    return nullptr;
}

ProcessBinding* ConfigStore::AddBindingRecord(const std::wstring& devicePath, const std::wstring& programPath,
                                              const std::wstring& displayName, const std::wstring& profileName,
                                              uint32_t launchCode) {
    Profile* profile = FindProfile(profileName);
    if (!profile) return nullptr;
    auto b = std::make_unique<ProcessBinding>();
    b->config = this;
    b->profile = profile;
    b->devicePath = devicePath;
    b->programPath = programPath;
    b->displayName = displayName;
    b->launchCode = launchCode;
    processBindings.push_back(std::move(b));
    return processBindings.back().get();
}

bool ConfigStore::RemoveBindingRecord(const std::wstring& devicePath) {
    auto it = std::find_if(processBindings.begin(), processBindings.end(),
                           [&](const auto& b) { return b->devicePath == devicePath; });
    if (it == processBindings.end()) return false;
    processBindings.erase(it);
    return true;
}

void ConfigStore::ClearBindings() { processBindings.clear(); }

JoyAssignment& ConfigStore::AddJoyAssignment() {
    auto a = std::make_unique<JoyAssignment>();
    a->config = this;
    joyAssignments.push_back(std::move(a));
    return *joyAssignments.back();
}

JoyAssignment* ConfigStore::JoyAssignmentAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= joyAssignments.size()) return nullptr;
    return joyAssignments[static_cast<size_t>(index)].get();
}

void ConfigStore::ClearJoyAssignments() { joyAssignments.clear(); }
