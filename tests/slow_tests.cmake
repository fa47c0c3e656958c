# Read by ctest once the discovered tests are known: the slowest start first (COST, about their
# seconds under the sanitizers), so that on a fresh tree, which has no timings of ctest's own yet,
# none of them is left running alone at the end of the run. A name that is gone is passed over.
set_tests_properties(DebianPackage.HoldsTheGameThatRunsFromItsUnpackedRoot PROPERTIES COST 50)
set_tests_properties(Screenshots.AnEndedRunIsKeptAsAReplayThatSimAndTheWindowPlayBack PROPERTIES COST 48)
set_tests_properties(WorldRun.ThreeMinutesBringEveryKindAndTheScoreIsAccountedForPointByPoint PROPERTIES COST 38)
set_tests_properties(Screenshots.RunningGameShowsWorldHudAndCarAndPauseDiffers PROPERTIES COST 38)
set_tests_properties(Report.EveryPlayerOnEveryVehicleInOnePageOfPlotsAndFigures PROPERTIES COST 31)
set_tests_properties(Textures.EveryNameIsMadeAtItsSize PROPERTIES COST 14)
set_tests_properties(UserInstall.InstalledGameRunsFromItsOwnFoldersAndUninstallKeepsOnlyTheUsersFiles PROPERTIES COST 12)
set_tests_properties(Runs/SimReplay.PlaysBackToTheRecordedDump/AutopilotFromTheMenu PROPERTIES COST 10)
set_tests_properties(PursuitRun.ALoneDriverIsRammedToGameOverWithTheScoreOfItsSecondsAndBonuses PROPERTIES COST 9)
