"""What the web tests know of the program's page: its button, and when the
program, not the window the build wrote into the html, has shown it."""
BUTTON = ".zhmi-client button"
PROGRAM_RAN = "return typeof zhmiPage === 'object' && zhmiPage.mainWindow !== 0;"
