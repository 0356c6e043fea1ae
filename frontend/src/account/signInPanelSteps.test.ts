import { describe, expect, it, vi } from 'vitest';
import { builtInSignInConfig } from './signInConfig';
import { canSend, canVerify, createSignInPanelSteps, type SignInPanelCalls } from './signInPanelSteps';
import type { SignInResult } from './signInRequests';

function panel(overrides: Partial<SignInPanelCalls> = {}) {
  const calls: SignInPanelCalls = {
    requestCode: vi.fn(async (): Promise<SignInResult<string>> => ({ ok: true, value: 'req-1' })),
    verifyCode: vi.fn(async (): Promise<SignInResult<string>> => ({ ok: true, value: 'tok-1' })),
    resendCode: vi.fn(async (): Promise<SignInResult<true>> => ({ ok: true, value: true })),
    onProvider: vi.fn(),
    onEmailToken: vi.fn(),
    ...overrides,
  };
  const seen: boolean[] = [];
  const steps = createSignInPanelSteps(builtInSignInConfig, calls, (s) => seen.push(s.busy));
  return { steps, calls, seen };
}

const fail = (error: string) => async () => ({ ok: false as const, error });

describe('the e-mail steps', () => {
  it('asks for a code with the trimmed address, then verifies and hands the token over', async () => {
    const { steps, calls, seen } = panel();
    steps.setEmail('  ada@example.com ');
    await steps.send();
    expect(calls.requestCode).toHaveBeenCalledWith('ada@example.com');
    expect(steps.state()).toMatchObject({ pendingId: 'req-1', sentTo: 'ada@example.com', code: '', busy: false, error: null });
    expect(seen).toContain(true);
    steps.setCode(' 123456 ');
    await steps.verify();
    expect(calls.verifyCode).toHaveBeenCalledWith('req-1', ' 123456 ');
    expect(calls.onEmailToken).toHaveBeenCalledWith('tok-1');
    // Back on the first step, with the address kept.
    expect(steps.state()).toMatchObject({ pendingId: null, code: '', email: '  ada@example.com ' });
  });

  it.each([
    ['an empty address', '', true],
    ['an address of spaces', '   ', true],
    ['an address', 'a@example.com', false],
  ])('does not send %s', async (_, email, blocked) => {
    const { steps, calls } = panel();
    steps.setEmail(email);
    expect(canSend(steps.state())).toBe(!blocked);
    await steps.send();
    expect((calls.requestCode as ReturnType<typeof vi.fn>).mock.calls.length).toBe(blocked ? 0 : 1);
  });

  it('sends nothing more while a request is under way', async () => {
    let release!: (r: SignInResult<string>) => void;
    const { steps, calls } = panel({ requestCode: vi.fn(() => new Promise<SignInResult<string>>((r) => (release = r))) });
    steps.setEmail('a@example.com');
    const first = steps.send();
    expect(canSend(steps.state())).toBe(false);
    await steps.send();
    release({ ok: true, value: 'req-9' });
    await first;
    expect(calls.requestCode).toHaveBeenCalledTimes(1);
  });

  it('shows a refusal and keeps the step it was on', async () => {
    const { steps } = panel({ requestCode: fail('Enter a valid email address.') });
    steps.setEmail('ada');
    await steps.send();
    expect(steps.state()).toMatchObject({ pendingId: null, error: 'Enter a valid email address.', busy: false });

    const second = panel({ verifyCode: fail('That code is not right.') });
    second.steps.setEmail('a@example.com');
    await second.steps.send();
    second.steps.setCode('111111');
    await second.steps.verify();
    expect(second.steps.state()).toMatchObject({ pendingId: 'req-1', code: '111111', error: 'That code is not right.' });
    expect(second.calls.onEmailToken).not.toHaveBeenCalled();
    // The next request clears the error first.
    await second.steps.resend();
    expect(second.steps.state()).toMatchObject({ error: null, notice: 'A new code is on its way to a@example.com.' });
  });

  it('does not verify a blank code', async () => {
    const { steps, calls } = panel();
    steps.setEmail('a@example.com');
    await steps.send();
    steps.setCode('  ');
    expect(canVerify(steps.state())).toBe(false);
    await steps.verify();
    expect(calls.verifyCode).not.toHaveBeenCalled();
  });

  it('goes back to the first step on a change of address, clearing error and notice', async () => {
    const { steps } = panel({ resendCode: fail('That sign-in request has ended.') });
    steps.setEmail('a@example.com');
    await steps.send();
    steps.setCode('12');
    await steps.resend();
    expect(steps.state().error).toBe('That sign-in request has ended.');
    steps.changeEmail();
    expect(steps.state()).toMatchObject({ pendingId: null, code: '', error: null, notice: null, email: 'a@example.com' });
  });
});

describe('the providers', () => {
  it('remembers the provider chosen and opens it again', () => {
    const { steps, calls } = panel();
    steps.openAgain();
    expect(calls.onProvider).not.toHaveBeenCalled();
    steps.chooseProvider('google');
    steps.openAgain();
    expect((calls.onProvider as ReturnType<typeof vi.fn>).mock.calls).toEqual([['google'], ['google']]);
  });
});
