/**
 * The page's first step, imported before anything else: the script named on the command line
 * is taken from the shell and read while the rest of the page's script runs (the page's start
 * has already asked for the script's font).
 */
import { programLaunchFile } from './launchFile';

programLaunchFile();
