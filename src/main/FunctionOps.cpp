#include "main/FunctionOps.h"

#include "main/ExportCall.h"
#include "main/OrvMain.h"
#include "main/PageLookup.h"

namespace configops {

namespace {
// Caller holds the lock.
int32_t AddFunctionLocked(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                          const FunctionWords& words) {
    Page* page = FindPageOrRefuse(main, profileName, pageName);
    if (!page) return -1;
    return main.EditDisarmed([&] {
        main.config.AddFunctionRecord(*page, words);
        return static_cast<int32_t>(page->functions.size()) - 1;
    });
}
}  // namespace

bool ClearFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName) {
    LockGuard guard(main.lock);
    Page* page = FindPageOrRefuse(main, profileName, pageName);
    if (!page) return false;
    main.EditDisarmed([&] { main.config.ClearFunctions(*page); });
    return true;
}

bool RemoveFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                    TriggerCode code, int32_t occurrence) {
    LockGuard guard(main.lock);
    Page* page = FindPageOrRefuse(main, profileName, pageName);
    if (!page) return false;
    return main.EditDisarmed([&] {
        const bool removed = main.config.RemoveFunctionRecord(*page, code, occurrence);
        if (!removed) Refuse(ORV_REASON_NO_SUCH_FUNCTION);
        return removed;
    });
}

int32_t AddFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                    const FunctionWords& words) {
    LockGuard guard(main.lock);
    return AddFunctionLocked(main, profileName, pageName, words);
}

bool UpdateFunction(OrvMain& main, const std::wstring& profileName, const std::wstring& pageName,
                    int32_t occurrence, const FunctionWords& words) {
    if (occurrence < 0) {
        Refuse(ORV_REASON_INDEX_OUT_OF_RANGE);
        return false;
    }
    LockGuard guard(main.lock);
    Page* page = FindPageOrRefuse(main, profileName, pageName);
    if (!page) return false;
    Function* f = main.config.FindFunction(*page, words.trigger, occurrence);
    if (!f) return AddFunctionLocked(main, profileName, pageName, words) != -1;
    main.EditSuspended([&] {
        // The trigger never changes: moving a function is a remove and an add.
        f->SetAction(words.action);
        f->SetTiming(words.timing);
        f->SetLinks(words.links);
        f->launchCode = words.launchCode;
        // Other kinds keep the parameters they had, so cycle layouts still count them.
        if (f->fields.kind == KindKeys) f->StoreKeySets(words.params);
        else if (f->fields.kind == KindMouse) f->StoreMouseBlocks(words.params, words.position);
    });
    return true;
}

}  // namespace configops
