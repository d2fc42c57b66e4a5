/*
 * Defines user-facing wording as named QString objects, one shared object per text for the whole
 * program. The dialog templates store the addresses of these objects in constexpr tables, as
 * captions or accessible names, and the characters are read only when something follows the
 * pointer. The Texts namespace is closed and reopened for each dialog or area, but it stays one
 * scope, so a name used in one block cannot be defined again in another. A control often has two
 * texts here, a short caption to look at and a fuller name that tells it apart from its twins.
 * Equal wording under two names is two separate texts, so changing one leaves the other as it was.
 */
#pragma once

// Texts the program shows, exactly as the user sees them.

#include <QString>

namespace Texts {

// Seven fields separated by line breaks: "Telvane", empty, "Telvane", empty, empty,
// "Telvane.Document", "Telvane Document". The empty fields keep the later ones in their places, so
// removing a doubled \n would shift "Telvane.Document" from the sixth field to an earlier one.
inline const QString DocumentString = QStringLiteral("Telvane\n\nTelvane\n\n\nTelvane.Document\nTelvane Document");
inline const QString AppTitle = QStringLiteral("Telvane");
inline const QString LogonError = QStringLiteral("Logon Error");
inline const QString DefaultFolderError = QStringLiteral("Default Folder Error");
// The 26 capitals in order without gaps, so a position converts straight to a letter and back:
// index 0 is A, index 2 is C, index 25 is Z. A separator or a reordering would break that.
// LettersName below is a different text, the word "Letters".
inline const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

} // namespace Texts

// The application shell: the About box and the standard file commands.
namespace Texts {

inline const QString AboutCaption = QStringLiteral("About Telvane");
inline const QString AboutVersion = QStringLiteral("Telvane Version 1.0");
inline const QString AboutCopyright = QStringLiteral("Copyright (C) 2026");
// The Sync Password template keeps &OkButton in a constexpr table. That works because an inline
// variable has static storage and a single address in all translation units, even though a
// QString's contents need not be known at compile time. With plain const, each source file would
// get its own copy, and the inline tables that include the address would no longer be the same in
// each of them. Code that runs while other globals are being built should not count on reading the
// text through such a pointer, because this object may not be constructed yet.
inline const QString OkButton = QStringLiteral("OK");
inline const QString OpenCaption = QStringLiteral("Open");
inline const QString SaveAsCaption = QStringLiteral("Save As");
// Qt's file dialogs take the part in parentheses as the name pattern and the rest as description.
// A lone * also matches names without a dot, which *.* need not do, so the parentheses and the
// star are syntax and must survive a change of wording.
inline const QString AllFilesFilter = QStringLiteral("All Files (*)");
inline const QString FailedToOpenDocument = QStringLiteral("Failed to open document.");

} // namespace Texts

// The category and search dialogs.
namespace Texts {

// Both the Sync Password and the Sync progress templates point at this one object, so a new
// wording appears in both and has to fit their buttons, which are 40 dialog units wide.
inline const QString CancelButton = QStringLiteral("Cancel");
inline const QString MultiCatCaption = QStringLiteral("Select Multi-Category");
inline const QString SelectCategories = QStringLiteral("Select Categories");
inline const QString CategoriesListName = QStringLiteral("Categories");
inline const QString ReverseSelection = QStringLiteral("Reverse Selection");
inline const QString ResetSelection = QStringLiteral("Reset Selection");

inline const QString SearchCaption = QStringLiteral("Search For Text");
inline const QString SearchTextLabel = QStringLiteral("Search Text:");
// The same words as the label above but without the colon, which is punctuation for the eye and
// adds nothing to a spoken name. Other label and name pairs below follow the same pattern.
inline const QString SearchTextName = QStringLiteral("Search Text");
// The sentence runs on into SearchDateFormat: this part ends in a colon and the next gives the
// order month, day, four-digit year. The two only make sense shown together and in this order.
inline const QString SearchDateHint = QStringLiteral("Anniversary/Birthday must be entered as :");
inline const QString SearchDateFormat = QStringLiteral("Mon - MM/ Day - DD/ Year - YYYY!!!");
inline const QString SearchInclude = QStringLiteral("Include:");
inline const QString IncludeCompanyName = QStringLiteral("Company/Name");
inline const QString IncludeTelephone = QStringLiteral("Telephone");
inline const QString IncludeMobile = QStringLiteral("Mobile");
inline const QString IncludeAddress = QStringLiteral("Address");
inline const QString IncludeWeb = QStringLiteral("Web");
inline const QString IncludeMisc = QStringLiteral("Misc");

} // namespace Texts

// The browser form.
namespace Texts {

inline const QString LettersName = QStringLiteral("Letters");
inline const QString ContactsName = QStringLiteral("Contacts");
inline const QString Find = QStringLiteral("Find");
inline const QString MultiCat = QStringLiteral("Multi Cat");
inline const QString CategoryName = QStringLiteral("Category");
inline const QString Notes = QStringLiteral("Notes");
inline const QString PagesName = QStringLiteral("Pages");
// The group buttons' first captions; each button shows its group's field later.
inline const QString CompButton = QStringLiteral("Comp");
// A shortened field group, like its neighbours: "Bus" stands beside "Bus Add", the business
// address. These are starting captions only, so code should not recognise a button by comparing
// its current text with them.
inline const QString BusButton = QStringLiteral("Bus");
inline const QString CellButton = QStringLiteral("Cell");
inline const QString BusAddButton = QStringLiteral("Bus Add");
inline const QString EmailButton = QStringLiteral("Email");
inline const QString CatButton = QStringLiteral("Cat");
// The page tabs, left to right.
inline const QString PageTabs[] = {QStringLiteral("Com/Name"), QStringLiteral("Tel"), QStringLiteral("Mobile"),
                                   QStringLiteral("Add"),      QStringLiteral("Web"), QStringLiteral("Misc")};

} // namespace Texts

// The notes dialog.
namespace Texts {

// Ends in a hyphen with no space, ready for a title to be put straight after it: "Notes-" and
// "ABC" give "Notes-ABC". Any space wanted between them has to be added here or by the code that
// joins them.
inline const QString NotesCaptionPrefix = QStringLiteral("Notes-");
inline const QString ZoomOut = QStringLiteral("Zoom -");
inline const QString ZoomIn = QStringLiteral("Zoom +");
inline const QString Zoom100 = QStringLiteral("100%");
inline const QString PenStyle = QStringLiteral("Style");
inline const QString NoteView = QStringLiteral("View");
inline const QString TypeView = QStringLiteral("Type");
inline const QString DrawView = QStringLiteral("Draw");
inline const QString ClearAll = QStringLiteral("Clear All");
inline const QString SelectAll = QStringLiteral("Select All");
inline const QString Copy = QStringLiteral("Copy");
inline const QString Cut = QStringLiteral("Cut");
inline const QString Paste = QStringLiteral("Paste");
// The capital D in this caption and in its identifier is deliberate to watch for: UnDo is the
// button's text, while UndoName further down is the accessible name "Undo". ReDo and RedoName are
// paired the same way.
inline const QString UnDo = QStringLiteral("UnDo");
inline const QString ReDo = QStringLiteral("ReDo");
inline const QString Rec = QStringLiteral("Rec");
// "Ld" and "Sv" are cut-down forms of load and save. The accessible names LoadWordName,
// SaveWordName, LoadNoteName and SaveNoteName spell them out, so a change of meaning in a caption
// needs the same change in its name.
inline const QString LoadWord = QStringLiteral("Ld Word");
inline const QString SaveWord = QStringLiteral("Sv Word");
inline const QString LoadNote = QStringLiteral("Ld Note");
inline const QString SaveNote = QStringLiteral("Sv Note");
// Separate from CancelButton, which reads "Cancel". The notes dialog's capitals would be lost if
// the two were merged.
inline const QString NotesCancel = QStringLiteral("CANCEL");
// Accessible names where the caption alone says too little.
inline const QString ZoomOutName = QStringLiteral("Zoom out");
inline const QString ZoomInName = QStringLiteral("Zoom in");
inline const QString Zoom100Name = QStringLiteral("Zoom 100%");
inline const QString PenStyleName = QStringLiteral("Pen style");
inline const QString NoteViewName = QStringLiteral("View");
inline const QString UndoName = QStringLiteral("Undo");
inline const QString RedoName = QStringLiteral("Redo");
inline const QString RecName = QStringLiteral("Record ink");
inline const QString LoadWordName = QStringLiteral("Load Word file");
inline const QString SaveWordName = QStringLiteral("Save Word file");
inline const QString LoadNoteName = QStringLiteral("Load Note file");
inline const QString SaveNoteName = QStringLiteral("Save Note file");
// The wording tells the user to press OK, so it fits only a message box that has an OK button and,
// since it announces a loss, also a way to back out. Changing the buttons means changing this
// sentence too.
inline const QString ChangesLost = QStringLiteral("ANY CHANGES WILL BE LOST, PRESS OK TO CONTINUE");
inline const QString EraseAllQuestion = QStringLiteral("Are You Sure You Want To Erase All?...");
// Differs from ClearAll only in its capitals. ClearAll is "Clear All", this one is "CLEAR ALL",
// and a case-sensitive search finds just one of them.
inline const QString ClearAllCaption = QStringLiteral("CLEAR ALL");

} // namespace Texts

// The contact editor.
namespace Texts {

inline const QString AddContact = QStringLiteral("Add Contact");
inline const QString EditContact = QStringLiteral("Edit Contact");
// Names its answers in the text, so the box that shows it must offer Yes and No rather than OK and
// Cancel. The appointment and task delete questions further down carry the same condition.
inline const QString DeleteQuestion = QStringLiteral("Are You Sure You want to delete this Contact? Press YES or NO!!!");
// The editor's page titles are independent of PageTabs, the browser's tabs, and are not all worded
// alike: this page is "Com/Nam" here and "Com/Name" there, and the address page is "Address" here
// and "Add" there. Matching a page by its text across the two would therefore fail.
inline const QString PageComNam = QStringLiteral("Com/Nam");
inline const QString PageTel = QStringLiteral("Tel");
inline const QString PageMobile = QStringLiteral("Mobile");
inline const QString PageAddress = QStringLiteral("Address");
inline const QString PageWeb = QStringLiteral("Web");
inline const QString PageMisc = QStringLiteral("Misc");
// Com/Nam
inline const QString FileAsLabel = QStringLiteral("File As");
inline const QString LastNameLabel = QStringLiteral("Last Name");
inline const QString FirstNameLabel = QStringLiteral("First Name");
inline const QString TitleLabel = QStringLiteral("Title");
inline const QString MiddNameLabel = QStringLiteral("Midd Name");
inline const QString SuffixLabel = QStringLiteral("Suffix");
inline const QString CompanyLabel = QStringLiteral("Company");
inline const QString JobTitleLabel = QStringLiteral("Job Title");
inline const QString DepartmentLabel = QStringLiteral("Department");
inline const QString AssistantLabel = QStringLiteral("Assistant");
inline const QString OfficeLocLabel = QStringLiteral("Office Loc");
// Tel and Mobile
inline const QString HomeGroup = QStringLiteral("Home");
inline const QString BusinessGroup = QStringLiteral("Business");
// Short because the group frame supplies the rest: the same "Tel" can stand under Home and under
// Business. Out of its frame the caption is ambiguous, which is why HomeTelName and
// BusinessTelName exist.
inline const QString TelLabel = QStringLiteral("Tel");
inline const QString Tel2Label = QStringLiteral("Tel 2");
inline const QString FaxLabel = QStringLiteral("Fax");
inline const QString AsstLabel = QStringLiteral("Asst");
inline const QString CellLabel = QStringLiteral("Cell");
inline const QString PagerLabel = QStringLiteral("Pager");
inline const QString Cell2Label = QStringLiteral("Cell 2");
inline const QString SatelliteLabel = QStringLiteral("Satellite");
// Address
inline const QString HomStrLabel = QStringLiteral("Hom Str");
inline const QString BusStrLabel = QStringLiteral("Bus Str");
inline const QString OthStrLabel = QStringLiteral("Oth Str");
inline const QString CityLabel = QStringLiteral("City");
// "St" is the state, not the street, as HomeStateName, BusinessStateName and OtherStateName show.
// The street captions above are the ones ending in "Str".
inline const QString StLabel = QStringLiteral("St");
inline const QString ZipLabel = QStringLiteral("Zip");
inline const QString CntryLabel = QStringLiteral("Cntry");
// Web
inline const QString Email1Label = QStringLiteral("Email 1");
inline const QString Email2Label = QStringLiteral("Email 2");
inline const QString Email3Label = QStringLiteral("Email 3");
inline const QString WebAddLabel = QStringLiteral("Web Add");
// Misc
inline const QString CategoriesLabel = QStringLiteral("Categories");
inline const QString AnniversaryLabel = QStringLiteral("Anniversary");
inline const QString BirthdayLabel = QStringLiteral("Birthday");
// One caption serves both dates, so the two buttons look alike. AnniversaryNoneName and
// BirthdayNoneName below tell them apart by ear.
inline const QString NoneButton = QStringLiteral("None");
inline const QString MultipleCategories = QStringLiteral("Multiple Categories");
inline const QString SpouseLabel = QStringLiteral("Spouse");
inline const QString ChildrenLabel = QStringLiteral("Children");
inline const QString EditNotes = QStringLiteral("Edit Notes");
inline const QString NotesTextName = QStringLiteral("Notes text");
inline const QString AnniversaryNoneName = QStringLiteral("No anniversary");
inline const QString BirthdayNoneName = QStringLiteral("No birthday");

} // namespace Texts

// The contact editor's accessible names where a label alone repeats.
namespace Texts {

// Each name here puts the group or address in front of a label that occurs more than once: Home
// and Tel give "Home Tel". The three addresses with City, State, Zip and Country make twelve such
// names, so a field added to one address needs a name in all the addresses that have it.
inline const QString HomeTelName = QStringLiteral("Home Tel");
inline const QString HomeTel2Name = QStringLiteral("Home Tel 2");
inline const QString HomeFaxName = QStringLiteral("Home Fax");
inline const QString BusinessTelName = QStringLiteral("Business Tel");
inline const QString BusinessTel2Name = QStringLiteral("Business Tel 2");
inline const QString BusinessFaxName = QStringLiteral("Business Fax");
inline const QString AssistantTelName = QStringLiteral("Assistant Tel");
inline const QString HomeCityName = QStringLiteral("Home City");
inline const QString HomeStateName = QStringLiteral("Home State");
inline const QString HomeZipName = QStringLiteral("Home Zip");
inline const QString HomeCountryName = QStringLiteral("Home Country");
inline const QString BusinessCityName = QStringLiteral("Business City");
inline const QString BusinessStateName = QStringLiteral("Business State");
inline const QString BusinessZipName = QStringLiteral("Business Zip");
inline const QString BusinessCountryName = QStringLiteral("Business Country");
inline const QString OtherCityName = QStringLiteral("Other City");
inline const QString OtherStateName = QStringLiteral("Other State");
inline const QString OtherZipName = QStringLiteral("Other Zip");
inline const QString OtherCountryName = QStringLiteral("Other Country");

} // namespace Texts

// The appointments and tasks dialogs of a contact.
namespace Texts {

inline const QString AppointmentCaption = QStringLiteral("Appointment");
inline const QString TaskCaption = QStringLiteral("Task");
inline const QString PastAppointments = QStringLiteral("PAST APPOINTMENTS");
inline const QString ComingAppointments = QStringLiteral("COMING APPOINTMENTS");
inline const QString ViewModify = QStringLiteral("VIEW MODIFY");
// Both view buttons of the Task dialog use this object, in widths of 61 and 53 dialog units, so a
// longer wording must fit the narrower one. ViewModify above is a separate text without the slash.
inline const QString ViewSlashModify = QStringLiteral("VIEW/MODIFY");
// Shared by the delete buttons over the completed and the open tasks, which therefore look the
// same. DeleteCompletedName and DeleteOpenName carry the difference, and swapping those two would
// announce the wrong list without any visible sign.
inline const QString DeleteItem = QStringLiteral("DELETE");
inline const QString NewItem = QStringLiteral("NEW");
inline const QString SelectSubjectText = QStringLiteral("SELECT SUBJECT TEXT:");
inline const QString SelectTaskSubjectText = QStringLiteral("SELECT NEW TASK SUBJECT TEXT:");
// The heading seen over the upper list of the Task dialog. The list itself is announced by
// CompletedTasksName, so rewording one does not reword the other.
inline const QString CompletedTask = QStringLiteral("COMPLETED TASK");
inline const QString NotCompleted = QStringLiteral("NOT COMPLETED");
inline const QString DoneColumn = QStringLiteral("DONE");
inline const QString DueColumn = QStringLiteral("DUE");
// Used as a column head in both task lists, whereas the first column differs: DONE above, DUE
// below. The heads are separate static texts placed over the list, so a longer word does not widen
// its column; the space is 39 dialog units in either list.
inline const QString StartColumn = QStringLiteral("START");
inline const QString PriorityColumn = QStringLiteral("PRIORTY");
inline const QString SubjectColumn = QStringLiteral("SUBJECT");
inline const QString DeleteAppointmentQuestion =
    QStringLiteral("Are You Sure You want to delete this Appointment? Press YES or NO!!!");
inline const QString DeleteTaskQuestion = QStringLiteral("Are You Sure You want to delete this Task? Press YES or NO!!!");
// Accessible names where a caption alone repeats.
inline const QString PastAppointmentsName = QStringLiteral("Past appointments");
inline const QString ComingAppointmentsName = QStringLiteral("Coming appointments");
inline const QString CompletedTasksName = QStringLiteral("Completed tasks");
inline const QString OpenTasksName = QStringLiteral("Open tasks");
inline const QString ViewPastName = QStringLiteral("View or modify past appointment");
inline const QString DeletePastName = QStringLiteral("Delete past appointment");
inline const QString ViewComingName = QStringLiteral("View or modify coming appointment");
inline const QString DeleteComingName = QStringLiteral("Delete coming appointment");
inline const QString ViewCompletedName = QStringLiteral("View or modify completed task");
inline const QString DeleteCompletedName = QStringLiteral("Delete completed task");
inline const QString ViewOpenName = QStringLiteral("View or modify open task");
inline const QString DeleteOpenName = QStringLiteral("Delete open task");
// Names the drop-down whose visible label is the longer SelectTaskSubjectText. The template gives
// the control this name explicitly, so the label's capitals and its colon are not what is
// announced.
inline const QString SubjectTextName = QStringLiteral("Subject text");
inline const QString NewAppointmentName = QStringLiteral("New appointment");
inline const QString NewTaskName = QStringLiteral("New task");

} // namespace Texts

// The contact list's hold menu.
namespace Texts {

inline const QString MenuNormal = QStringLiteral("Normal");
inline const QString MenuHome = QStringLiteral("Home");
inline const QString MenuBusiness = QStringLiteral("Business");
inline const QString MenuCell = QStringLiteral("Cell");
inline const QString MenuAppointment = QStringLiteral("Appointment");
inline const QString MenuTask = QStringLiteral("Task");
inline const QString ContactMenuName = QStringLiteral("Contact menu");

} // namespace Texts

// The appointment and task item editors.
namespace Texts {

inline const QString AppointmentEditorCaption = QStringLiteral("Appointment");
inline const QString TaskEditorCaption = QStringLiteral("Task");
// In the task editor this object is both the label's caption and the edit box's accessible name,
// so the two cannot drift apart. Importance and Notes are used in the same double way.
inline const QString ItemSubjectLabel = QStringLiteral("Subject");
inline const QString ItemLocationLabel = QStringLiteral("Location");
// Captions the task editor's check box, not its date picker. The box is announced as
// ItemStartSetName, "Has a start", and the picker beside it as ItemStartDateName, "Start date".
// Due and Done follow the same three-part scheme.
inline const QString ItemStartLabel = QStringLiteral("Start");
inline const QString ItemEndLabel = QStringLiteral("End");
inline const QString ItemDueLabel = QStringLiteral("Due");
// The only check box in the task editor without a separate accessible name, so this caption is
// also what is announced. It marks the task as complete, while ItemDoneLabel belongs to the box
// that says whether a completion date is set.
inline const QString ItemCompleteLabel = QStringLiteral("Complete");
inline const QString ItemDoneLabel = QStringLiteral("Done");
inline const QString ItemImportanceLabel = QStringLiteral("Importance");
inline const QString ItemNotesLabel = QStringLiteral("Notes");
inline const QString ItemNoDate = QStringLiteral("None");
inline const QString ImportanceLow = QStringLiteral("Low");
inline const QString ImportanceNormal = QStringLiteral("Normal");
inline const QString ImportanceHigh = QStringLiteral("High");
// Accessible names of the pickers and check boxes, whose captions alone are short.
inline const QString ItemStartName = QStringLiteral("Start date and time");
inline const QString ItemEndName = QStringLiteral("End date and time");
// Holds the date alone, for the task editor's picker. ItemStartName above says "date and time", so
// the two are not interchangeable although both name a start.
inline const QString ItemStartDateName = QStringLiteral("Start date");
inline const QString ItemDueDateName = QStringLiteral("Due date");
inline const QString ItemDoneDateName = QStringLiteral("Date completed");
inline const QString ItemStartSetName = QStringLiteral("Has a start");
inline const QString ItemEndSetName = QStringLiteral("Has an end");
inline const QString ItemDueSetName = QStringLiteral("Has a due date");
inline const QString ItemDoneSetName = QStringLiteral("Has a completion date");

} // namespace Texts

// The "Select Color" dialog.
namespace Texts {

inline const QString SelectColorCaption = QStringLiteral("Select Color");
inline const QString SelectColorLabel = QStringLiteral("Select Color:");
inline const QString CurrentColorLabel = QStringLiteral("Current Color");
inline const QString RedLabel = QStringLiteral("Red");
inline const QString GreenLabel = QStringLiteral("Green");
inline const QString BlueLabel = QStringLiteral("Blue");
inline const QString ColorReset = QStringLiteral("Reset");
// The accessible names in this dialog spell "colour" while its captions spell "Color". A search
// for one spelling misses the other, so look for both when rewording.
inline const QString CurrentColorName = QStringLiteral("Current colour");
inline const QString SwatchName = QStringLiteral("Colour");
// Shown at a colour value when a typed digit would take it above 255.
inline const QString ColorRangeMessage = QStringLiteral("Enter a whole number from 0 to 255.");

} // namespace Texts

// The "Setup Defaults" dialog.
namespace Texts {

inline const QString SetupCaption = QStringLiteral("Setup Defaults");
inline const QString SetupSortLabel = QStringLiteral("Sort:");
inline const QString SetupSortCompany = QStringLiteral("Company");
inline const QString SetupSortName = QStringLiteral("Name");
inline const QString SetupSortDefault = QStringLiteral("Default");
inline const QString SetupNameLabel = QStringLiteral("Name:");
// The caption is itself a sample of the order. With first name Ann, middle name Bea and last name
// Cole, this choice reads "Ann Bea Cole" and the next one "Cole, Bea Ann": the middle name stays
// in the middle and only the second form has a comma.
inline const QString SetupNameFirst = QStringLiteral("First Mid Last");
inline const QString SetupNameLast = QStringLiteral("Last, Mid First");
// The \n breaks the label into "List" over "Tel No:", so it needs room for two lines.
// SetupCompNameLabel is broken in the same way, after its slash. Their accessible names have no
// line break.
inline const QString SetupListPhoneLabel = QStringLiteral("List\nTel No:");
inline const QString SetupMultiCat = QStringLiteral("Multi Cat");
inline const QString SetupFilterLabel = QStringLiteral("Filter:");
inline const QString SetupCompNameLabel = QStringLiteral("Comp/\nName:");
inline const QString SetupTelLabel = QStringLiteral("Phone:");
inline const QString SetupMobileLabel = QStringLiteral("Mobile:");
inline const QString SetupAddressLabel = QStringLiteral("Addr:");
inline const QString SetupWebLabel = QStringLiteral("Web:");
inline const QString SetupMiscLabel = QStringLiteral("Misc:");
inline const QString SetupViewLabel = QStringLiteral("View:");
inline const QString SetupPageView = QStringLiteral("Page View");
inline const QString SetupSelectView = QStringLiteral("Select View");
inline const QString SetupDefaultPageLabel = QStringLiteral("Default Page:");
inline const QString SetupFontLabel = QStringLiteral("Font:");
inline const QString SetupFontNormal = QStringLiteral("Normal");
inline const QString SetupFontBold = QStringLiteral("Bold");
inline const QString SetupColourLabel = QStringLiteral("Color:");
inline const QString SetupListBackLabel = QStringLiteral("List: B");
inline const QString SetupViewBackLabel = QStringLiteral("View: B");
// A single "T" for text colour, against the "B" for background that ends the List and View labels.
// One object covers both rows, so only SetupListTextName and SetupViewTextName say which row's
// text is meant.
inline const QString SetupTextColourLabel = QStringLiteral("T");
inline const QString SetupDateLabel = QStringLiteral("Date:");
// A picture of the format for people, not a format string for Qt, whose day and year codes are the
// lower-case dd and yyyy. The seventh of March 2026 is 03/07/2026 in this form and 07.03.2026 in
// the next, so the separator is what shows which order was used.
inline const QString SetupDateUsa = QStringLiteral("MM/DD/YYYY");
inline const QString SetupDateEuro = QStringLiteral("DD.MM.YYYY");
// A list's value that the list no longer offers (a filter naming a category
// that is gone): shown as an entry of its own and kept on OK.
inline const QString SetupKeptEntry = QStringLiteral("%1 (kept)");
// %1 takes the value that is kept, through QString::arg. For a category Club the text becomes: No
// longer offered: "Club" is kept as it is. The quotation marks belong to the text and set the
// value off from the sentence.
inline const QString SetupKeptTip = QStringLiteral("No longer offered: \"%1\" is kept as it is.");
// Accessible names where the caption alone says too little.
inline const QString SetupSortCompanyName = QStringLiteral("Sort by company");
inline const QString SetupSortNameName = QStringLiteral("Sort by name");
inline const QString SetupSortDefaultName = QStringLiteral("Default sort");
inline const QString SetupNameFirstName = QStringLiteral("Names as First Mid Last");
inline const QString SetupNameLastName = QStringLiteral("Names as Last, Mid First");
inline const QString SetupListPhoneName = QStringLiteral("Telephone shown in the list");
inline const QString SetupMultiCatName = QStringLiteral("Choose several categories");
inline const QString SetupFilterName = QStringLiteral("Category filter");
inline const QString SetupCompNameName = QStringLiteral("Default company or name field");
inline const QString SetupTelName = QStringLiteral("Default telephone field");
inline const QString SetupMobileName = QStringLiteral("Default mobile field");
inline const QString SetupAddressName = QStringLiteral("Default address field");
inline const QString SetupWebName = QStringLiteral("Default web field");
inline const QString SetupMiscName = QStringLiteral("Default miscellaneous field");
inline const QString SetupDefaultPageName = QStringLiteral("Default page");
inline const QString SetupFontNormalName = QStringLiteral("Normal font");
inline const QString SetupFontBoldName = QStringLiteral("Bold font");
inline const QString SetupListBackName = QStringLiteral("List background colour");
inline const QString SetupListTextName = QStringLiteral("List text colour");
inline const QString SetupViewBackName = QStringLiteral("View background colour");
inline const QString SetupViewTextName = QStringLiteral("View text colour");
inline const QString SetupDateUsaName = QStringLiteral("Dates as MM/DD/YYYY");
inline const QString SetupDateEuroName = QStringLiteral("Dates as DD.MM.YYYY");

} // namespace Texts

// The sync with address book servers.
namespace Texts {

inline const QString SyncProgressCaption = QStringLiteral("Sync");
// The progress bar has no caption of its own in the template, so this name is the only wording
// that identifies it.
inline const QString SyncProgressName = QStringLiteral("Sync progress");

inline const QString SyncPasswordCaption = QStringLiteral("Sync Password");
// Three values go in, in the order %1, %2, %3. Chained arg calls replace the lowest number left in
// the text, including one that came in with an earlier value: a first value of "a%2" would have
// its own %2 filled by the second call. The overload that takes all three values at once replaces
// them in one pass and avoids this. A reworded sentence may move the placeholders but must keep
// all three numbers.
inline const QString SyncPasswordOf = QStringLiteral("Password of %1 at %2 (%3):");
inline const QString PasswordName = QStringLiteral("Password");

// Three close texts belong together here: this title, the visible label "Accounts:" and the list's
// accessible name "Sync accounts", which differs from the title only in its small a.
inline const QString SyncAccountsCaption = QStringLiteral("Sync Accounts");
inline const QString SyncAccountsLabel = QStringLiteral("Accounts:");
inline const QString SyncAccountListName = QStringLiteral("Sync accounts");
// By the usual convention the dots say that a further dialog follows before anything is added.
// SyncAdd at the end of this block is the plain "Add" without them, so the two should not be
// merged.
inline const QString SyncAddButton = QStringLiteral("Add...");
inline const QString SyncRemoveButton = QStringLiteral("Remove");
// The first half of a phrase read across a number box: "Sync every", the number, then SyncMinutes.
// The words fix the unit, so a value kept in seconds must be converted before it is shown.
// SyncMinutesName says the whole in one piece, since the box alone would announce just a number.
inline const QString SyncEvery = QStringLiteral("Sync every");
inline const QString SyncMinutes = QStringLiteral("minutes");
inline const QString SyncMinutesName = QStringLiteral("Minutes between syncs");
inline const QString SyncAtStart = QStringLiteral("Sync at start");

inline const QString SyncAddCaption = QStringLiteral("Add Sync Account");
inline const QString SyncServerLabel = QStringLiteral("Server:");
inline const QString SyncServerName = QStringLiteral("Server address");
inline const QString SyncUserLabel = QStringLiteral("User:");
inline const QString SyncUserName = QStringLiteral("User name");
inline const QString SyncPasswordLabel = QStringLiteral("Password:");
// Plain http sends data unencrypted, unlike https. The word "plain" is what tells the user this,
// so it should survive any shortening of the caption.
inline const QString SyncAllowHttp = QStringLiteral("Allow plain http");
inline const QString SyncFind = QStringLiteral("Find");
inline const QString SyncFindName = QStringLiteral("Find address books");
inline const QString SyncBooksName = QStringLiteral("Address books");
inline const QString SyncAdd = QStringLiteral("Add");

} // namespace Texts
