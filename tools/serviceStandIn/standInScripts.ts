/**
 * The stand-in service's scripts, projects and edit history, in memory. A script belongs to
 * one owner and maybe one project; members of a project read its scripts and edit them only
 * when they may. Every accepted save is one history version; saves of one author close in
 * time form one history entry.
 */
import { createHash } from 'node:crypto';
import { applyEditOps, readOps } from './editOps';
import { lineCounts, narrowChange, versionChanges, type VersionChanges } from './historyChanges';
import { Refusal, type Account } from './standInAccounts';

export interface Project {
  id: string;
  title: string;
  /** Member address -> whether the member may edit the project's scripts. */
  members: Map<string, boolean>;
}

interface Version {
  id: string;
  at: number;
  by: string;
  content: string;
}

export interface Script {
  id: string;
  owner: string;
  projectId: string | null;
  isSides: boolean;
  content: string;
  revisionNumber: number;
  updatedAt: string;
  /** The text as it was created: the start of the history. */
  start: Version;
  versions: Version[];
}

/** The largest script text accepted, in UTF-8 bytes. */
export const DEFAULT_MAX_SCRIPT_BYTES = 2_000_000;
/** Saves of one author closer than this join one history entry. */
const ENTRY_GAP_MS = 10 * 60_000;
/** How far back the history reaches. */
const HISTORY_DAYS_MS = 30 * 24 * 3_600_000;

/** SHA-256 of the text's UTF-8 bytes, 64 lower-case hexadecimal digits. */
export function sha256Hex(text: string): string {
  return createHash('sha256').update(text, 'utf8').digest('hex');
}

function titleOf(content: string): string {
  const line = content.split('\n').find((l) => /^title\s*:/i.test(l));
  const title = line?.replace(/^title\s*:/i, '').trim();
  if (title) return title;
  return content.split('\n').find((l) => l.trim() !== '')?.trim().slice(0, 80) ?? 'Untitled';
}

export class StandInScripts {
  readonly projects = new Map<string, Project>();
  readonly scripts = new Map<string, Script>();
  private lastStamp = 0;
  private serial = 0;

  constructor(
    private readonly now: () => number,
    readonly maxScriptBytes: number,
  ) {}

  addProject(title: string, members: Record<string, boolean>): Project {
    const project = { id: `p${++this.serial}`, title, members: new Map(Object.entries(members).map(([e, c]) => [e.toLowerCase(), c])) };
    this.projects.set(project.id, project);
    return project;
  }

  /** Creates a script as its owner's save would. */
  addScript(owner: Account, content: string, options: { projectId?: string | null; isSides?: boolean } = {}): Script {
    const at = this.stamp();
    const start = { id: `v${++this.serial}`, at, by: owner.name, content };
    const script: Script = {
      id: `s${++this.serial}`,
      owner: owner.email,
      projectId: options.projectId ?? null,
      isSides: options.isSides ?? false,
      content,
      revisionNumber: 1,
      updatedAt: new Date(at).toISOString(),
      start,
      versions: [],
    };
    this.scripts.set(script.id, script);
    return script;
  }

  list(account: Account): { id: string; title: string; updatedAt: string }[] {
    return [...this.scripts.values()]
      .filter((s) => s.owner === account.email)
      .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1))
      .map((s) => ({ id: s.id, title: titleOf(s.content), updatedAt: s.updatedAt }));
  }

  projectsOf(account: Account): { id: string; title: string }[] {
    return [...this.projects.values()].filter((p) => p.members.has(account.email)).map((p) => ({ id: p.id, title: p.title }));
  }

  projectScripts(account: Account, projectId: string): { id: string; isSides: boolean }[] {
    const project = this.projects.get(projectId);
    if (!project || !project.members.has(account.email)) throw new Refusal(404, 'Project not found.');
    return [...this.scripts.values()].filter((s) => s.projectId === projectId).map((s) => ({ id: s.id, isSides: s.isSides }));
  }

  /** A script the account may read, as GET answers it. */
  read(account: Account, id: string, projectId?: string) {
    const script = this.readable(account, id);
    if (projectId !== undefined && script.projectId !== projectId) throw new Refusal(404, 'Script not found.');
    return {
      id: script.id,
      content: script.content,
      canEdit: this.canEdit(account, script),
      revisionNumber: script.revisionNumber,
      updatedAt: script.updatedAt,
      isSides: script.isSides,
      ...(script.projectId ? { projectId: script.projectId } : {}),
    };
  }

  /** PUT: create (no id) or overwrite, refusing a stale `baseUpdatedAt`. */
  put(account: Account, body: Record<string, unknown>) {
    const { id, content, projectId, baseUpdatedAt } = body;
    if (typeof content !== 'string') throw new Refusal(400, 'content must be text.');
    this.checkSize(content);
    if (id === undefined || id === null) {
      if (projectId !== undefined && projectId !== null) {
        const project = typeof projectId === 'string' ? this.projects.get(projectId) : undefined;
        if (!project || project.members.get(account.email) !== true) throw new Refusal(403, 'You cannot add scripts to this project.');
      }
      const script = this.addScript(account, content, { projectId: typeof projectId === 'string' ? projectId : null });
      return { id: script.id, updatedAt: script.updatedAt, revisionNumber: script.revisionNumber };
    }
    if (typeof id !== 'string') throw new Refusal(400, 'id must be text.');
    const script = this.editable(account, id);
    if (baseUpdatedAt !== undefined && baseUpdatedAt !== null && baseUpdatedAt !== script.updatedAt) {
      throw new Refusal(409, 'This script was changed elsewhere.');
    }
    return this.save(account, script, content);
  }

  /** PATCH: operations against the digest of the current text, checked by the result's digest. */
  patch(account: Account, body: Record<string, unknown>) {
    const { id, base, result } = body;
    if (typeof id !== 'string' || typeof base !== 'string' || typeof result !== 'string') {
      throw new Refusal(400, 'id, base and result must be text.');
    }
    const ops = readOps(body.ops);
    if (ops === 'malformed') throw new Refusal(400, 'ops must be a list of {at, del, ins}.');
    const script = this.editable(account, id);
    if (base !== sha256Hex(script.content)) throw new Refusal(409, 'This script was changed elsewhere.');
    const applied = applyEditOps(script.content, ops);
    if (!applied.ok) throw new Refusal(422, `The changes do not apply (${applied.refusal}).`);
    if (sha256Hex(applied.text) !== result) throw new Refusal(422, 'The changed text does not match its digest.');
    this.checkSize(applied.text);
    return this.save(account, script, applied.text);
  }

  /** The history list: entries newest first, and the oldest kept version as the start. */
  history(account: Account, id: string) {
    const script = this.readable(account, id);
    const since = this.now() - HISTORY_DAYS_MS;
    const kept = script.versions.filter((v) => v.at >= since);
    const before = (index: number) => (index === 0 ? this.startOf(script, kept) : kept[index - 1]);
    const groups: number[][] = [];
    kept.forEach((v, i) => {
      const group = groups[groups.length - 1];
      const last = group ? kept[group[group.length - 1]] : undefined;
      if (last && last.by === v.by && v.at - last.at < ENTRY_GAP_MS) group.push(i);
      else groups.push([i]);
    });
    const entries = groups.map((group) => {
      const first = group[0];
      const last = group[group.length - 1];
      const counts = lineCounts(before(first).content, kept[last].content);
      return {
        id: kept[last].id,
        to: new Date(kept[last].at).toISOString(),
        by: kept[last].by,
        saves: group.length,
        added: counts.added,
        removed: counts.removed,
        changes: group.map((i) => narrowChange(before(i).content, kept[i].content)),
      };
    });
    const start = this.startOf(script, kept);
    return { entries: entries.reverse(), start: { id: start.id, at: new Date(start.at).toISOString() } };
  }

  /** One version's text and its changes; `before` asks for the start of the history. */
  version(account: Account, id: string, versionId: string, before: boolean): { content: string; changes: VersionChanges } {
    const script = this.readable(account, id);
    const since = this.now() - HISTORY_DAYS_MS;
    const kept = script.versions.filter((v) => v.at >= since);
    const start = this.startOf(script, kept);
    if (before) {
      if (versionId !== start.id) throw new Refusal(410, 'This version is no longer in the history.');
      return { content: start.content, changes: { hunks: [], more: 0 } };
    }
    const index = kept.findIndex((v) => v.id === versionId);
    if (index < 0) throw new Refusal(410, 'This version is no longer in the history.');
    const previous = index === 0 ? start : kept[index - 1];
    return { content: kept[index].content, changes: versionChanges(previous.content, kept[index].content) };
  }

  private startOf(script: Script, kept: Version[]): Version {
    const dropped = script.versions.length - kept.length;
    return dropped === 0 ? script.start : script.versions[dropped - 1];
  }

  private save(account: Account, script: Script, content: string) {
    if (content !== script.content) {
      const at = this.stamp();
      script.content = content;
      script.revisionNumber += 1;
      script.updatedAt = new Date(at).toISOString();
      script.versions.push({ id: `v${++this.serial}`, at, by: account.name, content });
    }
    return { id: script.id, updatedAt: script.updatedAt, revisionNumber: script.revisionNumber };
  }

  private checkSize(content: string): void {
    if (Buffer.byteLength(content, 'utf8') > this.maxScriptBytes) throw new Refusal(413, 'This script is too large to save.');
  }

  private canEdit(account: Account, script: Script): boolean {
    if (script.owner === account.email) return true;
    return script.projectId !== null && this.projects.get(script.projectId)?.members.get(account.email) === true;
  }

  private readable(account: Account, id: string): Script {
    const script = this.scripts.get(id);
    const member = script?.projectId ? this.projects.get(script.projectId)?.members.has(account.email) : false;
    if (!script || (script.owner !== account.email && !member)) throw new Refusal(404, 'Script not found.');
    return script;
  }

  private editable(account: Account, id: string): Script {
    const script = this.readable(account, id);
    if (!this.canEdit(account, script)) throw new Refusal(403, 'You can only read this script.');
    return script;
  }

  /** A strictly increasing time, so two saves never share an `updatedAt`. */
  private stamp(): number {
    this.lastStamp = Math.max(this.now(), this.lastStamp + 1);
    return this.lastStamp;
  }
}
