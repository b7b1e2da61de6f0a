// The program's own texts and resource numbers. Texts are UTF-8 (Latvian letters as they stand).
#pragma once

// Strings 1 and 101: the name the hosts list the saver under, and the About entry of the
// configuration dialog's system menu.
inline constexpr const char kProgramName[] = "QRX Logo";
inline constexpr int IDS_DESCRIPTION = 1;
inline constexpr int IDS_ABOUTBOX = 101;

inline constexpr int IDR_MAINFRAME_ICON = 128;
// The dialogs: About (100) and configuration (102).
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_QRXLOGO_DIALOG = 102;
// The fully transparent cursor of the saver window.
inline constexpr int IDC_TRANSPARENT = 129;

// Device start-up failures, shown in a box with this caption.
inline constexpr const char kErrorCaption[] = "Ekrānsaudzētājs QRX Logo: Kļūda";
inline constexpr const char kNoDirect3D[] =
    "Diemžēl nespējam startēt Direct3D sakarā ar to, ka Jūsu datorā nav installēta DirectX 9.0c "
    "vai jaunāka versija.\nLai ekrānsaudzētājs QRX Logo varētu darboties, Jums jāatjaunina "
    "DirectXvismaz uz 9.0c versiju ar atjauninājumu June 2005.";
inline constexpr const char kOutOfVideoMemory[] =
    "Diemžēl nespējam startēt Direct3D sakarā ar videoatmiņas trūkumu.";
inline constexpr const char kDeviceNotAvailable[] =
    "Diemžēl nespējam startēt Direct3D sakarā ar videokartes nesavietojamību.";
inline constexpr const char kDeviceUnknownFailure[] =
    "Diemžēl nespējam startēt Direct3D nezināma iemesla dēļ.";

// The configuration dialog's OK when the options cannot be stored (a box with kErrorCaption;
// "%s" is the settings file). The dialog stays open.
inline constexpr const char kOptionsNotStored[] =
    "Diemžēl nespējam saglabāt iestatījumus failā \"%s\".\nPārbaudiet, vai mapē drīkst rakstīt "
    "un vai diskā pietiek vietas, tad vēlreiz spiediet \"Labi\" vai arī \"Atcelt\".";

// The configuration dialog's controls, and the About entry of its system menu.
inline constexpr int IDC_PREVIEW_FRAME = 1000;
inline constexpr int IDC_PENDULOUS = 1004;
inline constexpr int IDC_END_WITH_EFFECT = 1005;
inline constexpr int IDC_ABOUT = 1006;
inline constexpr int IDC_CHANGE_BACKGROUND = 1007;
inline constexpr unsigned IDM_ABOUTBOX = 0x10;

// The dialogs' own texts.
inline constexpr const char kConfigCaption[] = "Konfigurācija";
inline constexpr const char kOkText[] = "Labi";
inline constexpr const char kCancelText[] = "Atcelt";
inline constexpr const char kEndWithEffectText[] = "Aizveras ar efektu";
inline constexpr const char kAboutButtonText[] = "Par...";
inline constexpr const char kChangeBackgroundText[] = "Mainīt fona krāsu";
inline constexpr const char kPendulousText[] = "Svārstās";
inline constexpr const char kAboutCaption[] = "Par";
inline constexpr const char kAboutTitle[] = "Ekrānsaudzētājs QRX Logo";
inline constexpr const char kAboutVersion[] = "Versija 1.01 beta";
inline constexpr const char kAboutYear[] = "2005";
inline constexpr const char kAboutMaker[] = "Veltran";
inline constexpr const char kAboutEmail[] = "E-pasts: qrxlogo@veltran.lv";

// The command line's answers on the console. "%s" is the flag or the value concerned.
inline constexpr const char kUnknownFlag[] = "Nezināms karodziņš \"%s\".";
inline constexpr const char kFlagWithoutValue[] = "Karodziņam \"%s\" trūkst vērtības.";
inline constexpr const char kBadColour[] =
    "\"%s\" nav krāsa: der #rrggbb, #rgb vai krāsas nosaukums, piemēram, navy.";
inline constexpr const char kBadDelay[] =
    "\"%s\" nav pauze: der vesels mikrosekunžu skaits no 0 līdz %d.";
inline constexpr const char kDelayTooLong[] =
    "Karodziņam \"%s\" pauze \"%s\" ir par garu: der no 0 līdz %d mikrosekundēm (sekunde).";
// "%s": the switch or variable, its value, and the form that is taken (kDecimal, kHexOrDecimal).
inline constexpr const char kBadWindowId[] =
    "%s \"%s\" nav loga id: der %s skaitlis, lielāks par 0.";
inline constexpr const char kDecimal[] = "decimāls";
inline constexpr const char kHexOrDecimal[] = "sešpadsmitnieku (0x…) vai decimāls";
inline constexpr const char kNoWindowId[] = "Aiz \"%s\" trūkst loga id.";
// A host's id that names no window to draw in, as X answers for it: "%lx" and "%lu" are the id.
inline constexpr const char kNoSuchWindow[] =
    "Logs 0x%lx (%lu) nav atrasts, vai tajā nevar zīmēt.";
inline constexpr const char kNoTarget[] =
    "Nav norādīts, kur zīmēt: karodziņi der pēc /s, /p <id>, -root vai -window-id <id>.";
inline constexpr const char kSeeHelp[] = "Visas formas: qrxlogo --help";
inline constexpr const char kUsage[] =
    "Lietošana: qrxlogo [darbs] [karodziņi]\n"
    "\n"
    "Darbi (ekrānsaudzētāja slēdži sākas ar / vai -, lielie un mazie burti ir vienādi):\n"
    "  /s                    ekrānsaudzētājs pa visu primāro ekrānu\n"
    "  /p <id>               priekšskatījums X logā <id> (decimāli)\n"
    "  /c                    konfigurācijas dialogs (tāpat bez argumentiem)\n"
    "  /c:<id>               konfigurācijas dialogs, kura īpašnieks ir logs <id>\n"
    "  -root                 XScreenSaver: zīmē logā, ko nosauc $XSCREENSAVER_WINDOW, bez tā\n"
    "                        uz darbvirsmas (saknes logā) zem visiem logiem\n"
    "  -window-id <id>       XScreenSaver: zīmē logā <id> (0x… sešpadsmitnieku vai decimāli)\n"
    "\n"
    "Karodziņi pēc /s, /p <id>, -root vai -window-id <id>; der gan -karodziņš, gan\n"
    "--karodziņš. Tie ir spēkā tikai šai reizei, saglabātie iestatījumi nemainās.\n"
    "  -background <krāsa>   fona krāsa: #rrggbb, #rgb vai nosaukums, piemēram, navy\n"
    "  -pendulous            viss logo svārstās kā svārsts\n"
    "  -no-pendulous         logo nesvārstās\n"
    "  -round                pulkstenis apaļš jebkuras formas ekrānā (attēls ņem loga formu)\n"
    "  -no-round             attēla malu attiecība 4:3, platā ekrānā pulkstenis ovāls (tā ir\n"
    "                        arī bez šī karodziņa)\n"
    "  -fps                  kadru ātrums apakšējā kreisajā stūrī\n"
    "  -delay <µs>           pauze starp kadriem mikrosekundēs, no 0 līdz 1000000 (sekunde);\n"
    "                        0: tik bieži, cik displejs ļauj (tā ir arī bez šī karodziņa)\n"
    "\n"
    "Bez displeja:\n"
    "  --snapshot <mape>     zīmē atvēršanas un pulksteņa kadrus PNG failos mapē <mape>\n"
    "  --snapshot <fails.png> [karodziņi]\n"
    "                        zīmē vienu kadru PNG failā (arī tad, ja nosaukums nebeidzas ar\n"
    "                        .png, bet aiz tā ir karodziņi):\n"
    "    --size <p>x<a>      kadra platums un augstums pikseļos, līdz 8192 (1280x960)\n"
    "    --time <HH:MM:SS[.mmm]>\n"
    "                        laiks, ko rāda pulkstenis (pašreizējais)\n"
    "    --elapsed <ms>      laiks kopš sākuma: 0 ir atvēršanas pirmais kadrs, 11000 jau pēc\n"
    "                        tās (0)\n"
    "    --pendulous         logo svārstās\n"
    "    --round             apaļš pulkstenis jebkuras formas kadrā\n"
    "    --background <krāsa>\n"
    "                        fona krāsa: RRGGBB (666666), #rrggbb, #rgb vai nosaukums\n"
    "    --desktop <attēls>  darbvirsmas attēls, no kura sākas atvēršana (bez tā: nav)\n"
    "\n"
    "  --help                šis teksts\n"
    "  --version             programmas versija\n";

// The single-frame snapshot's answers on the console. "%s" is the flag, value or file concerned.
inline constexpr const char kNoSnapshotTarget[] =
    "Aiz --snapshot jānorāda PNG fails vai mape, kur zīmēt.";
inline constexpr const char kBadSnapshotSize[] =
    "\"%s\" nav izmērs: der <platums>x<augstums> pikseļos, katrs no 1 līdz 8192, piemēram, "
    "1280x960.";
inline constexpr const char kBadSnapshotTime[] =
    "\"%s\" nav laiks: der HH:MM:SS vai HH:MM:SS.mmm, piemēram, 10:09:36.";
inline constexpr const char kBadSnapshotElapsed[] =
    "\"%s\" nav ilgums: der vesels milisekunžu skaits no 0 līdz 86400000 (diennakts).";
inline constexpr const char kBadSnapshotColour[] =
    "\"%s\" nav krāsa: der RRGGBB sešpadsmitnieku ciparos, #rgb vai krāsas nosaukums, "
    "piemēram, navy.";
inline constexpr const char kUnreadablePicture[] = "Nespējam nolasīt attēlu \"%s\".";
inline constexpr const char kUnwritableSnapshot[] = "Nespējam ierakstīt failu \"%s\".";

// The frame-rate readout's line labels (-fps).
inline constexpr const char kFpsLabel[] = "Kadri/s:";
inline constexpr const char kLoadLabel[] = "Slodze:";
inline constexpr const char kTrianglesLabel[] = "Trijstūri:";
