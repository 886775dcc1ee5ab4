#pragma once
// Windows' own start-up sources as the editor lists them: the Run values of
// one scope and the items of its Startup folder, what the one chosen starts,
// and its transfer into the launch list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/launchlist/ListeLancement.h"
#include "launcher/startupsources/Restitution.h"
#include "platform/platform.h"

namespace startivella::SourcesDemarrage {

struct Element {
    Restitution::Trace::Sorte sorte = Restitution::Trace::Sorte::Registre;
    std::string nom;     // the Run value's name, or the shortcut's file name
    std::string racine;  // "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER": the scope it was read in
    platform::RegView vue = platform::RegView::Native;
    bool desactive = false;  // Windows' own page disabled it: it stays, Windows skips it
};

// The item chosen and the command its transfer puts in the list, which the
// user may edit; none when what it starts cannot be found.
struct Choix {
    Element element;
    std::optional<std::string> commande;
};

// The Run values under racine + cleRun, the 32-bit view's after the native
// ones for all users, within one cap.
std::vector<Element> lireRun(platform::Platform& p, const std::string& racine, const std::string& cleRun);
// The items of a Startup folder (the folder is given its final backslash).
std::vector<Element> lireDossier(platform::Platform& p, const std::string& racine, std::string& dossier);

// What a Run value starts: only a string is a command.
std::optional<std::string> commandeRun(platform::Platform& p, const Element& e, const std::string& cleRun);
// What a shortcut starts, as the launch list reads it back: its target alone,
// or quoted and followed by its arguments; only a file the shell cannot read
// as a shortcut has its bytes searched for a program.
std::optional<std::string> commandeRaccourci(platform::Platform& p, const std::string& dossier, const Element& e);

// The record of the transfer kept beside the list, then the item taken out
// of Windows' start-up. The record's number, or why nothing changed.
struct Transfert {
    std::uint32_t numero = 0;
    std::optional<std::string> erreur;
};
Transfert transferer(platform::Platform& p, const ListeLancement::Liste& liste, const std::string& cheminListe,
                     const Element& e, const std::string& commande, const std::string& cleRun,
                     const std::string& dossier);

}  // namespace startivella::SourcesDemarrage
