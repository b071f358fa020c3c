#pragma once
#include <memory>
#include <string>
#include <vector>

#include "config/Records.h"

// The configuration store: three ordered lists of owned records. Lookups
// compare whole names code unit by code unit and return the first match;
// indices are list positions. The caller holds OrvMain's lock; nothing here
// touches the engine.
class ConfigStore {
public:
    ConfigStore() = default;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    std::vector<std::unique_ptr<JoyAssignment>> joyAssignments;  // one per opened joystick, device order
    std::vector<std::unique_ptr<ProcessBinding>> processBindings;
    std::vector<std::unique_ptr<Profile>> profiles;

    // Profiles.
    Profile* FindProfile(const std::wstring& name) const;
    Profile& AddProfileRecord(const std::wstring& name, const ProfileSettings& settings);
    // Bindings that referred to the removed profile refer to none afterwards.
    bool RemoveProfileRecord(const std::wstring& name);
    void ClearProfiles();
    // The profile's position in the list, or -1 when the store does not own it.
    int IndexOf(const Profile* profile) const;

    // Pages.
    Page* FindPage(const std::wstring& profileName, const std::wstring& pageName) const;
    Page& AddPageRecord(Profile& profile, const std::wstring& name, const PageWords& words);
    bool RemovePageRecord(Profile& profile, const std::wstring& name);
    void ClearPages(Profile& profile);

    // Functions. Functions sharing a trigger are told apart by their
    // occurrence: the position among them in list order, from 0.
    Function& AddFunctionRecord(Page& page, const FunctionWords& words);
    std::vector<Function*> FunctionsWithTrigger(const Page& page, TriggerCode code) const;
    Function* FindFunction(const Page& page, TriggerCode code, int32_t occurrence) const;
    bool RemoveFunctionRecord(Page& page, TriggerCode code, int32_t occurrence);
    void ClearFunctions(Page& page);

    // Process bindings.
    ProcessBinding* FindBinding(const std::wstring& devicePath) const;
    // Appends when a profile of that name exists; null otherwise.
    ProcessBinding* AddBindingRecord(const std::wstring& devicePath, const std::wstring& programPath,
                                     const std::wstring& displayName, const std::wstring& profileName,
                                     uint32_t launchCode);
    bool RemoveBindingRecord(const std::wstring& devicePath);
    void ClearBindings();

    // Joystick assignments.
    JoyAssignment& AddJoyAssignment();
    JoyAssignment* JoyAssignmentAt(int32_t index) const;  // null when out of range
    void ClearJoyAssignments();
};
