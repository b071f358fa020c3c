#include "ConfigDump.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "main/OrvMain.h"

namespace {
// Texts as ASCII with escapes; a long one as its start, length and hash, so
// a 10,000-character name still compares exactly but prints short.
std::string Text(const std::wstring& w) {
    uint32_t hash = 0x811C9DC5u;
    for (wchar_t c : w) hash = (hash ^ static_cast<uint16_t>(c)) * 0x01000193u;
    std::string out = "\"";
    for (size_t i = 0; i < w.size() && i < 40; ++i) {
        const wchar_t c = w[i];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<uint16_t>(c)));
            out += buf;
        }
    }
    out += "\"";
    if (w.size() > 40) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "...(%zu chars, %08x)", w.size(), static_cast<unsigned>(hash));
        out += buf;
    }
    return out;
}

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
    return buf;
}

void DumpFunction(std::ostream& o, const Function& f, const Page& page) {
    o << "      function trigger=" << Hex(f.trigger) << (f.page == &page ? "" : " (page pointer wrong)")
      << " action=" << Hex(f.action) << " links=" << Hex(f.links) << " params=" << Hex(f.params[0]) << ","
      << Hex(f.params[1]) << "," << Hex(f.params[2]) << " position=" << Hex(f.position)
      << " launch=" << Hex(f.launchCode) << " timing=" << Hex(f.timing) << "\n";
    const ActionFields& a = f.fields;
    o << "        decoded class=" << Hex(f.triggerClass) << " sub=" << f.subIndex << " button=" << Hex(f.buttonField)
      << " kind=" << a.kind << " mode=" << a.outputMode << " hold=" << a.holdSelect << " threshold="
      << a.thresholdSelect << " modifier=" << a.modifierSelect << " cycle=" << a.cycleSelect << " specialStep="
      << a.specialStep << " special=" << a.special << " sounds=" << a.stepSound << a.specialSound
      << " curve=" << a.acceleration << " usePosition=" << a.usePosition << " link=" << Hex(f.link.modifier1Code)
      << "," << Hex(f.link.modifier2Code) << "," << Hex(f.link.targetCode) << "," << f.link.targetPage
      << " delay=" << f.delayMs << " at=" << f.positionX << "," << f.positionY << "\n";
    for (int i = 0; i < 3; ++i) {
        const KeySet& k = f.keySets[i];
        const MouseBlock& m = f.mouseBlocks[i];
        o << "        step " << i << " keys=" << int(k.keys[0]) << "," << int(k.keys[1]) << "," << int(k.keys[2])
          << "," << int(k.keys[3]) << " mouse=" << m.moveX << "," << m.moveY << "," << m.wheelH << "," << m.wheelV
          << " buttons=" << m.mouseButtons << " confine=" << m.confine << " centre=" << m.centre << "\n";
    }
}

void DumpPage(std::ostream& o, const Page& p, const Profile& profile) {
    o << "    page " << Text(p.name) << (p.profile == &profile ? "" : " (profile pointer wrong)")
      << " pad=" << p.padIndex << " hat8Way=" << int(p.hat8Way) << " pairs=" << p.pairMode[0] << "/"
      << p.pairSpan[0] << "/" << p.pairDiagonal[0] << "," << p.pairMode[1] << "/" << p.pairSpan[1] << "/"
      << p.pairDiagonal[1] << " hold=" << p.holdTime1 << "," << p.holdTime2 << " threshold=" << p.threshold1 << ","
      << p.threshold2 << " output=" << p.outputDelay << "," << p.outputPeriod << "\n";
    for (const auto& f : p.functions) DumpFunction(o, *f, p);
}

// "profile i page j", or what the pointer is when no record owns it.
std::string Locate(const ConfigStore& c, const Profile* profile, const Page* page) {
    if (!profile && !page) return "none";
    std::string out = "profile " + std::to_string(c.IndexOf(profile));
    if (!page) return out;
    if (profile)
        for (size_t j = 0; j < profile->pages.size(); ++j)
            if (profile->pages[j].get() == page) return out + " page " + std::to_string(j);
    return out + " page not in it";
}
}  // namespace

ConfigDump DumpConfig(OrvMain& e) {
    LockGuard guard(e.lock);
    const ConfigStore& c = e.config;
    ConfigDump d;
    {
        std::ostringstream o;
        o << "started=" << e.started << " watchProcess=" << e.watchProcess << " engineRunning=" << e.engineRunning
          << " profileSound=" << e.profileSound << " paused=" << e.paused << "\n"
          << "default=" << Text(e.defaultProfileName) << " current=" << Locate(c, e.currentProfile, e.currentPage)
          << " mainWindow=" << e.mainWindow << "\n";
        for (const std::wstring& s : e.soundPaths) o << "sound " << Text(s) << "\n";
        d.flags = o.str();
    }
    {
        std::ostringstream o;
        for (const auto& p : c.profiles) {
            o << "profile " << Text(p->name) << (p->config == &c ? "" : " (store pointer wrong)") << " start="
              << Text(p->startPage) << " input=" << p->stickDeadZone << "," << p->rightStickDeadZone << ","
              << p->zDeadZone << "," << p->axisSaturation << "," << p->multiplier << "," << p->rampStart << ","
              << p->rampTime << " sounds=" << Text(p->profileSoundPath) << "," << Text(p->stepSoundPath) << ","
              << Text(p->cycleSoundPath) << "," << Text(p->specialSoundPath) << "\n";
            for (const auto& page : p->pages) DumpPage(o, *page, *p);
        }
        d.profiles = o.str();
    }
    {
        std::ostringstream o;
        for (const auto& b : c.processBindings)
            o << "binding " << Text(b->devicePath) << " program=" << Text(b->programPath)
              << " display=" << Text(b->displayName) << " " << Locate(c, b->profile, nullptr)
              << " launch=" << Hex(b->launchCode) << (b->config == &c ? "" : " (store pointer wrong)") << "\n";
        d.bindings = o.str();
    }
    for (const auto& a : c.joyAssignments) {
        std::ostringstream o;
        o << "assignment " << Text(a->productName) << " " << Text(a->productGuid) << " attached=" << int(a->attached)
          << " xinput=" << int(a->isXInput) << " joyId=" << a->joyId << " limits=" << a->deadZone << ","
          << a->saturation << "," << a->scale << " rotation=" << a->rotation0 << "," << a->rotation1
          << (a->config == &c ? "" : " (store pointer wrong)") << "\n";
        for (const auto& r : a->remaps) o << "  remap " << Hex(r->logicalCode) << " <- " << Hex(r->sourceCode) << "\n";
        for (const auto& s : a->pairSources)
            o << "  pair " << Hex(s->pair) << " x=" << Hex(s->xSource) << " y=" << Hex(s->ySource) << "\n";
        d.assignments.push_back(o.str());
    }
    return d;
}

std::string ConfigDump::Text() const {
    std::string out = flags + profiles + bindings;
    for (const std::string& a : assignments) out += a;
    return out;
}
