# Checks the include arrows of the house: no core file (the root of a subsystem
# folder) includes a header of app/, widgets/ or a ui/ folder; widgets/
# includes no window (app/ or ui/); and only browser/ and app/ include
# browser/: commands get a ContactScope and plain values, never the session;
# only app/ and sync/ include sync/ (the sync is a library of its own, above the
# store and the codec), but for the view, which reaches the sync's windows
# (sync/ui/) as it reaches every other command's.
# Run as: cmake -DROOT=<source dir> -P HouseArrows.cmake
set(wrong "")

# Adds to `wrong` every include line of the folders' sources that matches `forbidden`.
function(forbid forbidden)
  foreach(folder IN LISTS ARGN)
    file(GLOB files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines REGEX "${forbidden}")
      foreach(line IN LISTS lines)
        file(RELATIVE_PATH name ${ROOT} ${file})
        string(APPEND wrong "  ${name}: ${line}\n")
      endforeach()
    endforeach()
  endforeach()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()

forbid("#include \"(app/|widgets/|[a-z]+/ui/)" data data/vcard device settings browser filters editor pim notes res
       res/templates sync)
forbid("#include \"(app/|[a-z]+/ui/)" widgets)
forbid("#include \"browser/" data data/vcard device device/ui settings settings/ui filters filters/ui editor editor/ui
       pim pim/ui notes notes/ui widgets res res/templates)
forbid("#include \"sync/" data data/vcard device device/ui settings settings/ui browser filters filters/ui
       editor editor/ui pim pim/ui notes notes/ui widgets res res/templates)
forbid("#include \"sync/[^/]+\"" browser/ui)
if(wrong)
  message(FATAL_ERROR "Includes against the house's arrows:\n${wrong}")
endif()
message(STATUS "The include arrows hold.")
