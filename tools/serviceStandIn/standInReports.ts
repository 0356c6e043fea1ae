/**
 * The stand-in's error-report endpoint, "POST /api/report-error": every report is kept as it
 * arrived (body text and headers), and the status it is answered with can be set, so tests
 * and demos can make the service refuse (503) or accept (202) and watch the program's queue.
 */
import type { IncomingHttpHeaders } from 'node:http';

/** One report as the stand-in received it. */
export interface ReceivedReport {
  body: string;
  headers: IncomingHttpHeaders;
}

/** A route's answer, in the shape the stand-in's server writes. */
export interface ReportAnswer {
  status: number;
  body: string;
  headers: Record<string, string>;
}

export class StandInReports {
  /** Every report received, oldest first. */
  readonly received: ReceivedReport[] = [];
  private status = 200;

  /** The status every later report is answered with (any from 100 to 599). */
  answerWith(status: number): void {
    if (!Number.isInteger(status) || status < 100 || status > 599) throw new RangeError(`not an HTTP status: ${status}`);
    this.status = status;
  }

  /** The bodies received, each read as JSON (a body that is not JSON as its text). */
  bodies(): unknown[] {
    return this.received.map(({ body }) => {
      try {
        return JSON.parse(body) as unknown;
      } catch {
        return body;
      }
    });
  }

  /** Keeps the report and answers the status set. */
  receive(headers: IncomingHttpHeaders, body: string): ReportAnswer {
    this.received.push({ body, headers: { ...headers } });
    const status = this.status;
    const answer = status < 400 ? { data: { received: true } } : { error: `The stand-in answers ${status}.` };
    return {
      status,
      body: [101, 103, 204, 205, 304].includes(status) ? '' : JSON.stringify(answer),
      headers: { 'Content-Type': 'application/json' },
    };
  }
}
