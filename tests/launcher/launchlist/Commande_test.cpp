// How an entry's text opens: a path as it stands, or a command read as
// Windows reads the ones it starts at log-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "launcher/launchlist/Commande.h"
#include "platform/fake/fake_platform.h"

namespace startivella {
namespace {

using Commande::Sorte;

// A few files and folders, and the environment of a user named Marie.
const std::set<std::string> kExistants{
    "C:\\Program Files\\App\\app.exe",
    "C:\\My Tools\\x.exe",
    "C:\\My Tools",
    "C:\\Program Files\\Tool\\tool.exe",
    "C:\\Users\\Marie\\AppData\\Local\\App\\Update.exe",
    "C:\\Mes documents\\lettre au maire.doc",
    "C:\\Mes documents",
    "C:\\Mes",
    "C:\\outil.exe",
    "notepad.exe",
};

// A plain set lookup, case and all, that does not tell a file from a folder. "C:\Mes" therefore
// counts as a hit, which the row about cutting at the first blank depends on.
bool existe(const std::string& chemin) { return kExistants.count(chemin) > 0; }

// Stands in for the environment: it knows two variables and leaves other text alone, so
// "%VAR%\x.exe" keeps its percent signs and matches nothing in kExistants.
std::string expand(const std::string& texte) {
    std::string out = texte;
    // The search resumes after the inserted value, so a value that held its own variable name
    // could not loop for ever.
    for (const auto& [nom, valeur] : {std::pair<std::string, std::string>{"%ProgramFiles%", "C:\\Program Files"},
                                      {"%LOCALAPPDATA%", "C:\\Users\\Marie\\AppData\\Local"}})
        for (auto p = out.find(nom); p != std::string::npos; p = out.find(nom, p + valeur.size()))
            out.replace(p, nom.size(), valeur);
    return out;
}

TEST(Commande, ResolvesAsWindowsReadsAStartupCommand) {
    // The dossier expected is the folder of fichier. It is empty for Chemin, for Rien and for a
    // bare name such as notepad.exe, and it keeps its backslash at a drive's root: "C:\outil.exe"
    // gives "C:\".
    struct Cas {
        std::string texte;
        Sorte sorte;
        std::string fichier, arguments, dossier;
    };
    const std::string app = "C:\\Program Files\\App\\app.exe";
    const std::string update = "C:\\Users\\Marie\\AppData\\Local\\App\\Update.exe";
    // The whole text is tried as a path before any cut at a blank: "C:\Mes documents" is a Chemin
    // although "C:\Mes" exists too. With " /p" after the document's path the whole no longer
    // exists, so the cut falls after "C:\Mes" and the rest becomes arguments. A text that needs
    // expanding is a Programme even without arguments. A missing closing quote lets the name run
    // to the end, and a quoted name that does not exist ends the search, even with an existing
    // path behind it.
    const std::vector<Cas> cas{
        // A path as it stands, quoted or not: the shell opens it as before.
        {app, Sorte::Chemin, app, "", ""},
        {"\"" + app + "\"", Sorte::Chemin, app, "", ""},
        {"C:\\Mes documents\\lettre au maire.doc", Sorte::Chemin, "C:\\Mes documents\\lettre au maire.doc", "", ""},
        {"C:\\Mes documents", Sorte::Chemin, "C:\\Mes documents", "", ""},
        // Commands.
        {"\"" + app + "\" --background", Sorte::Programme, app, "--background", "C:\\Program Files\\App"},
        {"\"" + app + "\"--background", Sorte::Programme, app, "--background", "C:\\Program Files\\App"},
        {"  \"" + app + "\"   -a  -b  ", Sorte::Programme, app, "-a  -b", "C:\\Program Files\\App"},
        {"\"" + app + "\" --open \"C:\\Mes documents\\lettre au maire.doc\"", Sorte::Programme, app,
         "--open \"C:\\Mes documents\\lettre au maire.doc\"", "C:\\Program Files\\App"},
        {"\"" + app, Sorte::Programme, app, "", "C:\\Program Files\\App"},
        {"C:\\My Tools\\x.exe /beta", Sorte::Programme, "C:\\My Tools\\x.exe", "/beta", "C:\\My Tools"},
        {"C:\\My Tools\\x.exe\t/beta /gamma", Sorte::Programme, "C:\\My Tools\\x.exe", "/beta /gamma", "C:\\My Tools"},
        // The first blank from the left that ends a file wins, as CreateProcess reads it.
        {"C:\\Mes documents\\lettre au maire.doc /p", Sorte::Programme, "C:\\Mes", "documents\\lettre au maire.doc /p",
         "C:\\"},
        {"C:\\outil.exe C:\\My Tools\\x.exe /beta", Sorte::Programme, "C:\\outil.exe", "C:\\My Tools\\x.exe /beta",
         "C:\\"},
        {"%ProgramFiles%\\Tool\\tool.exe /min", Sorte::Programme, "C:\\Program Files\\Tool\\tool.exe", "/min",
         "C:\\Program Files\\Tool"},
        {"%LOCALAPPDATA%\\App\\Update.exe --processStart \"App.exe\"", Sorte::Programme, update,
         "--processStart \"App.exe\"", "C:\\Users\\Marie\\AppData\\Local\\App"},
        {"%LOCALAPPDATA%\\App\\Update.exe", Sorte::Programme, update, "", "C:\\Users\\Marie\\AppData\\Local\\App"},
        {"\"%LOCALAPPDATA%\\App\\Update.exe\" -x", Sorte::Programme, update, "-x",
         "C:\\Users\\Marie\\AppData\\Local\\App"},
        {"C:\\outil.exe -x", Sorte::Programme, "C:\\outil.exe", "-x", "C:\\"},
        {"notepad.exe C:\\notes.txt", Sorte::Programme, "notepad.exe", "C:\\notes.txt", ""},
        // Nothing that exists.
        {"C:\\Absent\\x.exe /y", Sorte::Rien, "", "", ""},
        {"\"C:\\Absent\\x.exe\" " + app, Sorte::Rien, "", "", ""},
        {"%VAR%\\x.exe -gamma", Sorte::Rien, "", "", ""},
        {"\"\" -x", Sorte::Rien, "", "", ""},
        {"   ", Sorte::Rien, "", "", ""},
        {"", Sorte::Rien, "", "", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        // The lookup and the expansion are handed in as functions, so the result depends on the
        // tables above and not on the machine's disk or environment.
        const Commande::Ouverture o = Commande::resoudre(c.texte, existe, expand);
        // On Rien the three texts must be empty as well, so no half-read command is left in the
        // result.
        EXPECT_EQ(o.sorte, c.sorte);
        EXPECT_EQ(o.fichier, c.fichier);
        EXPECT_EQ(o.arguments, c.arguments);
        EXPECT_EQ(o.dossier, c.dossier);
    }
}

// A program named without a folder is found where CreateProcess looks for
// it: the program's folder, the current folder, the system folders, the
// Windows folder, then PATH, ".exe" added to a name without an extension.
TEST(Commande, FindsAProgramWithoutAFolderAsCreateProcessDoes) {
    const std::vector<std::string> recherche{"C:\\Startivella",     "C:\\Users\\Marie", "C:\\Windows\\system32",
                                             "C:\\Windows\\System", "C:\\Windows",      "C:\\Outils\\"};
    const std::set<std::string> fichiers{
        "C:\\Windows\\system32\\rundll32.exe",
        "C:\\Windows\\system32\\notepad.exe",
        "C:\\Windows\\system32\\cmd.exe",
        "C:\\Outils\\enreg.exe",
        "C:\\Startivella\\double.exe",
        "C:\\Windows\\system32\\double.exe",
        "C:\\Users\\Marie\\local.exe",
        "C:\\Windows\\system32\\local.exe",
        "C:\\Windows\\regedit.exe",
        "C:\\Outils\\regedit.exe",
        "C:\\Windows\\System\\ancien.exe",
        "C:\\Outils\\script.cmd",
    };
    const auto existeIci = [&fichiers](const std::string& chemin) { return fichiers.count(chemin) > 0; };
    struct Cas {
        std::string texte;
        Sorte sorte;
        std::string fichier, arguments;
    };
    const std::string sys = "C:\\Windows\\system32\\";
    const std::vector<Cas> cas{
        {"rundll32.exe shell32.dll,Control_RunDLL", Sorte::Programme, sys + "rundll32.exe",
         "shell32.dll,Control_RunDLL"},
        {"notepad \"C:\\My Tools\\read me.txt\"", Sorte::Programme, sys + "notepad.exe",
         "\"C:\\My Tools\\read me.txt\""},
        {"cmd.exe /c echo ok", Sorte::Programme, sys + "cmd.exe", "/c echo ok"},
        {"cmd /c echo ok", Sorte::Programme, sys + "cmd.exe", "/c echo ok"},
        {"notepad", Sorte::Programme, sys + "notepad.exe", ""},
        {"\"notepad\" x.txt", Sorte::Programme, sys + "notepad.exe", "x.txt"},
        // On PATH, with and without ".exe".
        {"enreg.exe -a \"b c\"", Sorte::Programme, "C:\\Outils\\enreg.exe", "-a \"b c\""},
        {"enreg -a", Sorte::Programme, "C:\\Outils\\enreg.exe", "-a"},
        {"script.cmd /q", Sorte::Programme, "C:\\Outils\\script.cmd", "/q"},
        // The first folder in the order wins.
        {"double", Sorte::Programme, "C:\\Startivella\\double.exe", ""},
        {"local", Sorte::Programme, "C:\\Users\\Marie\\local.exe", ""},
        {"regedit", Sorte::Programme, "C:\\Windows\\regedit.exe", ""},
        {"ancien", Sorte::Programme, "C:\\Windows\\System\\ancien.exe", ""},
        // Not found: a name with an extension gets no ".exe", one with a
        // folder is not looked for, and an address is no program.
        {"enreg.txt -a", Sorte::Rien, "", ""},
        {"script -a", Sorte::Rien, "", ""},
        {"Outils\\enreg.exe -a", Sorte::Rien, "", ""},
        {"absent -a", Sorte::Rien, "", ""},
        {"https://example.com/", Sorte::Rien, "", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        const Commande::Ouverture o = Commande::resoudre(c.texte, existeIci, expand, recherche);
        EXPECT_EQ(o.sorte, c.sorte);
        EXPECT_EQ(o.fichier, c.fichier);
        EXPECT_EQ(o.arguments, c.arguments);
        EXPECT_EQ(o.dossier, "");  // started in the current folder, as Windows starts it
    }
}

// The opening looks in the platform's own search folders, the environment's
// Path among them, and hands the shell the program found and its arguments.
TEST(Commande, OpensAProgramFoundOnTheSearchPath) {
    fake::FakePlatform fake;
    fake.files().put("C:\\Windows\\system32\\cmd.exe", "");
    fake.files().put("C:\\Autres\\enreg.exe", "");
    fake.shell().setEnvironment("Path", "C:\\Outils;\"C:\\Autres\"");
    struct Cas {
        std::string texte, fichier, parametres;
    };
    const std::vector<Cas> cas{
        {"cmd.exe /c echo ok", "C:\\Windows\\system32\\cmd.exe", "/c echo ok"},
        {"enreg -a \"b c\"", "C:\\Autres\\enreg.exe", "-a \"b c\""},
        {"absent -a", "absent -a", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        Commande::ouvrir(fake.platform(), 0, c.texte);
        ASSERT_FALSE(fake.shell().calls().empty());
        EXPECT_EQ(fake.shell().calls().back().file, c.fichier);
        EXPECT_EQ(fake.shell().calls().back().parameters, c.parametres);
        EXPECT_EQ(fake.shell().calls().back().directory, std::nullopt);
    }
}

TEST(Commande, ToldWhetherATextIsASingleNameForTheShell) {
    const std::vector<std::pair<std::string, bool>> cas{
        {"notepad", true},
        {"https://example.com/", true},
        {"  \"C:\\App\\app.exe\"  ", true},
        {"notepad x.txt", false},
        {"\"C:\\Program Files\\App\\app.exe\" -a", false},
        {"\"C:\\App\\app.exe\"-a", false},
        {"\"C:\\App\\app.exe", false},
        {"C:\\App\\app.exe\r", false},
        {"", false},
        {"\"\"", false},
    };
    for (const auto& [texte, oui] : cas) EXPECT_EQ(Commande::unSeulNom(texte), oui) << texte;
}

}  // namespace
}  // namespace startivella
